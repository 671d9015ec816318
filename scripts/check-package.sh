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
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "expected one package in $build/, found: $*" >&2
  exit 1
fi
deb=$1
work=$(mktemp -d)
installed=""
# A failed check leaves the machine as it found it.
cleanup() {
  [ -z "$installed" ] || $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quorvel >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package check failed: $*" >&2
  exit 1
}
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb"

echo "-- it recommends either LibreOffice Writer, the desktop's or the one without"
[ "$(dpkg-deb -f "$deb" Recommends)" = "libreoffice-writer | libreoffice-writer-nogui" ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

echo "-- lintian (errors fail; warnings are listed)"
lintian --fail-on error --display-info "$deb"

# apt-get with its progress lines left out, waiting for another apt to end.
apt() {
  log=$(mktemp)
  if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 \
      "$@" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    return 1
  fi
  grep -v "^(Reading database" "$log" || true
  rm -f "$log"
}

echo "-- apt-get install ./$deb"
# Without the recommended LibreOffice Writer: the check needs none of it,
# and the machine keeps the LibreOffice it has.
apt install --no-install-recommends "./$deb"
installed=yes

echo "-- /usr/bin/quorvel --version"
/usr/bin/quorvel --version | grep "This version"
echo "-- man -w quorvel"
man -w quorvel
[ "$(man -w quorvel)" = /usr/share/man/man1/quorvel.1.gz ] || fail "man finds another page"
echo "-- the installed binaries are stripped"
module=$(dpkg -L quorvel | grep '/quorvel-dialog\.so$')
file /usr/bin/quorvel "$module" | tee "$work/file.log"
[ "$(grep -c ', stripped$' "$work/file.log")" -eq 2 ] || fail "a binary is not stripped"

echo "-- the browser page is there, one self-contained file"
page=/usr/share/quorvel/quorvel.html
[ -s "$page" ] || fail "no $page"
grep -q "connect-src 'none'" "$page" || fail "$page allows network connections"

echo "-- a job on the example page"
cp examples/latestresults.html "$work/"
/usr/bin/quorvel -o "$work/" "$work/latestresults.html" | tee "$work/job.log"
draft=$(sed -n '/^DONE--OUTPUT TO:$/{n;p;q;}' "$work/job.log")
[ -n "$draft" ] && [ -s "$draft" ] || fail "the job wrote no draft"

echo "-- the dialog module is found (an X display that nothing serves)"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:65000 /usr/bin/quorvel 2>"$work/dialog.err" || true
cat "$work/dialog.err"
grep -q "cannot connect to the display" "$work/dialog.err" || fail "the dialog module was not loaded"

echo "-- apt-get remove quorvel"
apt remove quorvel
installed=""
[ ! -e /usr/bin/quorvel ] || fail "/usr/bin/quorvel is still there"
echo "package check passed"
