#!/bin/sh
# Installs the Debian packages that quorvel needs, and only those that are
# missing. Quiet when everything is present. Never removes a package: when
# apt would remove one to install what is missing, it stops and names it.
#   scripts/setup.sh          building, running, testing and installing (make run,
#                             make test, make install)
#   scripts/setup.sh package  and building the Debian package (make package)
#   scripts/setup.sh ci       and every tool .ci/run uses: clang with libFuzzer,
#                             clang-format, lintian
#   scripts/setup.sh web      and what the browser build and its tests use:
#                             emscripten, dpkg-dev (apt-get source), node,
#                             chromium
set -eu

packages="g++ make cmake ninja-build pkg-config ccache man-db
libpcre2-dev nlohmann-json3-dev libicu-dev icu-devtools
libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev qt6-svg-dev libqt6svg6 fonts-dejavu-core
poppler-utils"

package_tools="dpkg-dev file"
ci_tools="clang libclang-rt-14-dev clang-format lintian"
web_tools="emscripten dpkg-dev chromium"
# Any node will do (nodesource's, say); Debian's only where there is none.
command -v node >/dev/null 2>&1 || web_tools="$web_tools nodejs"

case "${1:-}" in
  "") ;;
  package) packages="$packages $package_tools" ;;
  ci) packages="$packages $package_tools $ci_tools" ;;
  web) packages="$packages $web_tools" ;;
  *) echo "usage: $0 [package|ci|web]" >&2; exit 2 ;;
esac

# Whether a package matching the dpkg-query pattern $1 is installed.
installed() {
  status=$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null || true)
  case "$status" in
    *" installed"*) return 0 ;;
    *) return 1 ;;
  esac
}

missing=""
for package in $packages; do
  installed "$package" || missing="$missing $package"
done

# LibreOffice converts drafts to .docx. Any Writer the machine has will do:
# libreoffice-writer-nogui conflicts with the desktop's libreoffice-writer,
# so it is added only where there is no Writer at all.
office=""
if ! command -v soffice >/dev/null 2>&1 && ! installed 'libreoffice-writer*'; then
  office=libreoffice-writer-nogui
  missing="$missing $office"
fi
[ -z "$missing" ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq

# A dry run first: what apt would remove stops the set-up before anything
# is installed.
# shellcheck disable=SC2086
simulation=$(apt-get -s -qq install --no-install-recommends $missing)
removed=""
while read -r action name _; do
  case "$action" in
    Remv | Purg) removed="$removed $name" ;;
  esac
done <<END
$simulation
END
if [ -n "$removed" ]; then
  echo "Not installing:$missing" >&2
  echo "apt would remove:$removed" >&2
  echo "Nothing was installed or removed. Install the missing packages yourself," >&2
  echo "choosing what to keep, then run make again." >&2
  exit 1
fi

if [ -n "$office" ]; then
  echo "No LibreOffice Writer found (no soffice on PATH): installing $office for the .docx documents"
fi
echo "Installing missing packages:$missing"
# shellcheck disable=SC2086
$sudo apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends $missing >/dev/null
