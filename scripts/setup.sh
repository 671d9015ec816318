#!/bin/sh
# Installs the Debian packages that quorvel needs, and only those that are
# missing. Quiet when everything is present.
#   scripts/setup.sh          building, running, testing and installing (make run,
#                             make test, make install)
#   scripts/setup.sh package  and building the Debian package (make package)
#   scripts/setup.sh ci       and every tool .ci/run uses: clang with libFuzzer,
#                             clang-format, lintian, man
set -eu

packages="g++ make cmake pkg-config ccache help2man
libpcre2-dev nlohmann-json3-dev libicu-dev
libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev qt6-svg-dev libqt6svg6 fonts-dejavu-core
libreoffice-writer-nogui poppler-utils"

package_tools="dpkg-dev file"
ci_tools="clang libclang-rt-14-dev clang-format lintian man-db"

case "${1:-}" in
  "") ;;
  package) packages="$packages $package_tools" ;;
  ci) packages="$packages $package_tools $ci_tools" ;;
  *) echo "usage: $0 [package|ci]" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *" installed") ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
