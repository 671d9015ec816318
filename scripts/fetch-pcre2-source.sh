#!/bin/sh
# Fetches Debian's pcre2 source package into DEPS_DIR/src/ with apt-get
# source, for the WebAssembly build of the core. The deb-src lines come from
# the machine's own apt sources (one-line .list files and deb822 .sources
# files, "deb" read as "deb-src"), kept with apt's lists under DEPS_DIR/apt/:
# the machine's apt configuration and state are left as they are. The
# version of the installed libpcre2-dev is tried first, then the release
# suite's. Prints the source folder; does nothing when it is there already.
#   scripts/fetch-pcre2-source.sh DEPS_DIR
set -eu

deps=$(mkdir -p "$1" && cd "$1" && pwd)
src="$deps/src"
found=$(find "$src" -maxdepth 1 -type d -name 'pcre2-*' 2>/dev/null | sort | tail -n 1)
if [ -n "$found" ] && [ -f "$found/CMakeLists.txt" ]; then
  echo "$found"
  exit 0
fi

apt="$deps/apt"
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$src"

# One-line sources: each "deb" line again as "deb-src".
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
done >"$apt/sources.list"

# deb822 sources: each stanza whose types hold "deb" again with "deb-src".
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  awk '
    /^[Tt]ypes:/ {
      deb = 0
      for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1
      $0 = deb ? "Types: deb-src" : "Types: none"
    }
    { print }
  ' "$sources" |
    awk 'BEGIN { RS = ""; ORS = "\n\n" } !/\nTypes: none|^Types: none/' \
      >"$apt/sources.list.d/$(basename "$sources")"
done

# The release suite: the first suite named without a hyphen ("bookworm",
# not "bookworm-updates").
suite=$(
  {
    sed -n 's/^[[:space:]]*[Ss]uites:[[:space:]]*//p' "$apt"/sources.list.d/*.sources 2>/dev/null
    sed -n 's/^deb-src[[:space:]]*\(\[[^]]*\][[:space:]]*\)\{0,1\}[^[:space:]]*[[:space:]]*\([^[:space:]]*\).*/\2/p' \
      "$apt/sources.list"
  } | tr ' ' '\n' | grep -v -- - | grep . | head -n 1 || true
)

set -- -o "Dir::Etc::SourceList=$apt/sources.list" \
  -o "Dir::Etc::SourceParts=$apt/sources.list.d" \
  -o "Dir::State::Lists=$apt/lists" \
  -o "Dir::Cache=$apt/cache" \
  -o "APT::Sandbox::User=$(id -un)"
apt-get -qq "$@" update >&2

version=$(dpkg-query -W -f='${source:Version}' libpcre2-dev 2>/dev/null || true)
cd "$src"
# The archive may no longer hold the installed version's source (a security
# update's, say): apt's errors are shown only when the suite's fails too.
if [ -n "$version" ] && apt-get -qq "$@" source "pcre2=$version" >"$apt/source.log" 2>&1; then
  :
elif [ -n "$suite" ] && apt-get -qq "$@" source "pcre2/$suite" >>"$apt/source.log" 2>&1; then
  echo "pcre2 $version has no source in the archive: took pcre2/$suite" >&2
else
  cat "$apt/source.log" >&2
  echo "Could not fetch the pcre2 source package (version ${version:-none}, suite ${suite:-none})." >&2
  exit 1
fi
find "$src" -maxdepth 1 -type d -name 'pcre2-*' | sort | tail -n 1
