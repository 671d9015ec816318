#!/bin/sh
# scripts/setup.sh against stand-ins for apt-get, dpkg-query, id and sudo:
# which packages it asks apt to install, and that it installs nothing when
# apt would remove a package. The stand-ins log every call; nothing real is
# installed.
#   tests/scripts/setup_test.sh SOURCE_DIR
set -u
setup="$1/scripts/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-ins alone on PATH (they and the set-up need no other command):
# the machine's own soffice must not be found.
stubs="$work/bin"
mkdir -p "$stubs" "$work/office"
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
# Every package is installed but those in STUB_MISSING; of LibreOffice's,
# only those in STUB_OFFICE.
for pattern; do :; done
case " $STUB_MISSING " in *" $pattern "*) exit 1 ;; esac
case "$pattern" in
  libreoffice*)
    found=""
    for package in $STUB_OFFICE; do
      # shellcheck disable=SC2254
      case "$package" in $pattern) echo "install ok installed"; found=yes ;; esac
    done
    [ -n "$found" ] || exit 1 ;;
  *) echo "install ok installed" ;;
esac
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$STUB_LOG"
case " $* " in
  *" -s "*)
    for package in $STUB_REMOVES; do
      echo "Remv $package [1.0]"
    done ;;
esac
STUB
cat >"$stubs/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$STUB_LOG"
exec "$@"
STUB
printf '#!/bin/sh\necho 1000\n' >"$stubs/id"
printf '#!/bin/sh\nexit 0\n' >"$work/office/soffice"
chmod +x "$stubs"/* "$work/office/soffice"

fail() {
  echo "FAILED: $case_name: $*"
  echo "--- output:"
  cat "$work/out"
  echo "--- calls:"
  cat "$work/log"
  failures=$((failures + 1))
}

# run NAME PATH MISSING OFFICE REMOVES [MODE]: runs the set-up as a user (not
# root).
run() {
  case_name=$1
  : >"$work/log"
  env -i PATH="$2" STUB_MISSING="$3" STUB_OFFICE="$4" STUB_REMOVES="$5" \
    STUB_LOG="$work/log" /bin/sh "$setup" ${6:-} >"$work/out" 2>&1
  status=$?
  # The packages of the real install (not the dry run), in their order.
  installs=$(while read -r line; do
    case "$line" in "apt-get install "*) echo "${line##* --no-install-recommends }" ;; esac
  done <"$work/log")
}

expect_installs() {  # the one real install names exactly these packages
  [ "$status" -eq 0 ] || fail "exit status $status"
  [ "$installs" = "$*" ] || fail "installs '$installs', expected '$*'"
  grep -q "^sudo apt-get install " "$work/log" || fail "no sudo for a user"
}

run "everything present" "$stubs" "" "libreoffice-writer" ""
if [ "$status" -ne 0 ] || [ -s "$work/log" ] || [ -s "$work/out" ]; then
  fail "expected no call and no output"
fi

run "desktop Writer installed" "$stubs" "ccache cmake" "libreoffice-writer" ""
expect_installs cmake ccache

run "soffice on PATH, no Writer package" "$work/office:$stubs" "ccache" "" ""
expect_installs ccache

run "no Writer at all" "$stubs" "ccache" "" ""
expect_installs ccache libreoffice-writer-nogui
grep -q "installing libreoffice-writer-nogui" "$work/out" || fail "does not say it adds LibreOffice"

run "only the Writer missing" "$stubs" "" "libreoffice-common" ""
expect_installs libreoffice-writer-nogui

run "apt would remove packages" "$stubs" "ccache" "" "libreoffice-writer libreoffice-core"
[ "$status" -ne 0 ] || fail "exit status 0"
[ -z "$installs" ] || fail "installed: $installs"
grep -q "^apt-get -s .*install .*ccache libreoffice-writer-nogui" "$work/log" || fail "no dry run"
grep -q "would remove: libreoffice-writer libreoffice-core$" "$work/out" ||
  fail "does not name what apt would remove"

# The browser build: Debian's nodejs only where no node is on PATH.
mkdir -p "$work/node"
printf '#!/bin/sh\nexit 0\n' >"$work/node/node"
chmod +x "$work/node/node"
run "web build, a node on PATH" "$work/node:$stubs" "emscripten nodejs chromium" \
  "libreoffice-writer" "" web
expect_installs emscripten chromium
run "web build, no node" "$stubs" "dpkg-dev nodejs" "libreoffice-writer" "" web
expect_installs dpkg-dev nodejs

[ "$failures" -eq 0 ] || exit 1
echo "setup.sh: all cases passed"
