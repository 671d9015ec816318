#!/bin/sh
# Checks the Debian package that `make package` built: lintian finds no error,
# apt installs it, the installed program runs (version, man page, a job on
# the example page, the dialog module found), and apt removes it again.
#   scripts/check-package.sh [build folder]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

set -- "$build"/quorvel_*_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "expected one package in $build/, found: $*" >&2; exit 1; }
deb=$1
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb"

echo "-- lintian (errors fail; warnings are listed)"
lintian --fail-on error --display-info "$deb"

echo "-- apt-get install ./$deb"
# Without the recommended LibreOffice Writer: the check needs none of it,
# and the machine keeps the LibreOffice it has.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb"

echo "-- /usr/bin/quorvel --version"
/usr/bin/quorvel --version | sed -n '1,3p'
echo "-- man -w quorvel"
man -w quorvel
[ "$(man -w quorvel)" = /usr/share/man/man1/quorvel.1.gz ]
echo "-- the installed binaries are stripped"
file /usr/bin/quorvel /usr/lib/quorvel/quorvel-dialog.so
if file /usr/bin/quorvel /usr/lib/quorvel/quorvel-dialog.so | grep -q "not stripped"; then
  echo "an installed binary keeps its symbols" >&2
  exit 1
fi

echo "-- a job on the example page"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/latestresults.html "$work/"
/usr/bin/quorvel -o "$work/" "$work/latestresults.html" | tee "$work/job.log"
draft=$(sed -n '/^DONE--OUTPUT TO:$/{n;p;q;}' "$work/job.log")
[ -n "$draft" ] && [ -s "$draft" ]

echo "-- the dialog module is found (an X display that nothing serves)"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:65000 /usr/bin/quorvel 2>"$work/dialog.err" || true
cat "$work/dialog.err"
grep -q "cannot connect to the display" "$work/dialog.err"

echo "-- apt-get remove quorvel"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quorvel
[ ! -e /usr/bin/quorvel ]
echo "package check passed"
