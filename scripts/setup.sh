#!/bin/sh
# Installs the Debian packages that building, running and testing quorvel need,
# and only those that are missing. Quiet when everything is present.
set -eu

packages="g++ make cmake pkg-config
libpcre2-dev nlohmann-json3-dev libicu-dev
libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev qt6-svg-dev libqt6svg6 fonts-dejavu-core
libreoffice-writer-nogui poppler-utils"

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
