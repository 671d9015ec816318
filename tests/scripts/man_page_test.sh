#!/bin/sh
# The man page as man shows it: no warning from groff, its name line found by
# lexgrog (what mandb and apropos index), its lists one item a line, its
# examples one command a line, and every option that --help lists described.
#   tests/scripts/man_page_test.sh PAGE QUORVEL_BINARY
set -u
page=$1
binary=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

export LC_ALL=C.UTF-8 MANWIDTH=80
man --warnings -l "$page" >"$work/page.txt" 2>"$work/warnings.txt" || fail "man exited with $?"
if [ -s "$work/warnings.txt" ]; then
  fail "man warns:"
  cat "$work/warnings.txt"
fi

name=$(lexgrog "$page")
[ "$name" = "$page: \"quorvel - draft a parkrun event report from a saved results page\"" ] ||
  fail "lexgrog finds: $name"

# Lines without their indent.
sed 's/^ *//' "$work/page.txt" >"$work/lines.txt"
has_line() {
  grep -qxF -- "$1" "$work/lines.txt" || fail "no line \"$1\""
}
for example in "quorvel riverside.html" \
  "quorvel -i riverside.html -o ~/reports/riverside-report.html" \
  "quorvel --export-template" \
  "quorvel -t ~/Desktop/quorvel-template.html riverside.html"; do
  has_line "$example"
done
for item in "• the volunteers who made the event happen;" \
  "• those running their first parkrun ever;" \
  "• the average finishing time of registered parkrunners."; do
  has_line "$item"
done
if grep -n '.•' "$work/lines.txt"; then
  fail "a list item runs on from the line before"
fi

# The options --help lists (" -h, --help  ..." or "     --debug  ..."), each
# at the start of a line of the page.
"$binary" --help | sed -n 's/^ \{1,5\}\(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' >"$work/options.txt"
[ -s "$work/options.txt" ] || fail "no option found in --help"
while read -r option; do
  grep -qE -- "^(-[a-z], )?$option( |\$)" "$work/lines.txt" || fail "$option is not described"
done <"$work/options.txt"

[ "$failures" -eq 0 ] || exit 1
echo "man page: all checks passed"
