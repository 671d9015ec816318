#!/bin/sh
# Builds the report core as WebAssembly into WEB_DIR/quorvel_core.js (make
# web-core): PCRE2 from Debian's source package once into WEB_DIR/deps/
# (without JIT, 8-bit only), the host tools with the host's compiler into
# WEB_DIR/host/, then web/core/ with emcmake into WEB_DIR/core/.
#   scripts/build-web-core.sh WEB_DIR [JOBS] [CMAKE_ARGS...]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
web=$(cd "$1" && pwd)
jobs=${2:-2}
[ $# -ge 2 ] && shift 2 || shift $#

# Emscripten keeps its system libraries in a cache it must be able to write
# to (its lock file at least); Debian's is under /usr/share for root only.
cache=$(em-config CACHE 2>/dev/null || true)
if [ -z "$cache" ] || [ ! -w "$cache" ]; then
  export EM_CACHE="$web/em-cache"
fi

# Debian's emscripten runs its JavaScript tools with node, and takes their
# modules (acorn) from Debian's folder, which a node of another source
# (nodesource's) does not search.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
fi

pcre2="$web/deps/pcre2"
if [ ! -f "$pcre2/lib/libpcre2-8.a" ]; then
  source=$(sh "$root/scripts/fetch-pcre2-source.sh" "$web/deps")
  emcmake cmake -S "$source" -B "$web/deps/pcre2-build" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$pcre2" -DBUILD_SHARED_LIBS=OFF \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF \
    -DPCRE2_SUPPORT_LIBREADLINE=OFF >/dev/null
  cmake --build "$web/deps/pcre2-build" -j "$jobs" >/dev/null
  cmake --install "$web/deps/pcre2-build" >/dev/null
fi

cmake -S "$root/web/host" -B "$web/host" >/dev/null
cmake --build "$web/host" -j "$jobs"

emcmake cmake -S "$root/web/core" -B "$web/core" -DQUORVEL_HOST_TOOLS="$web/host" \
  -DQUORVEL_PCRE2="$pcre2" -DQUORVEL_WEB_OUTPUT="$web/quorvel_core.js" "$@" >/dev/null
cmake --build "$web/core" -j "$jobs"
ls -l "$web/quorvel_core.js"
