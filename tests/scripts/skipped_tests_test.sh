#!/bin/sh
# scripts/skipped-tests.sh on a JUnit file as ctest writes it: the one line it
# prints, with each reason taken from what the skipped test printed.
#   tests/scripts/skipped_tests_test.sh SOURCE_DIR
set -u
script="$1/scripts/skipped-tests.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$3" != "$2" ]; then
    echo "FAILED: $1: printed '$3', expected '$2'"
    failures=$((failures + 1))
  fi
}

cat >"$work/results.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="7" failures="1" disabled="0" skipped="4">
	<testcase name="Pages.One" classname="Pages.One" time="0.1" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>Running main() from gmock_main.cc
[ RUN      ] Pages.One
/src/tests/report/assemble_test.cpp:610: Skipped
no sample pages (&lt;shared&gt; &amp; more)
[  SKIPPED ] Pages.One (0 ms)
</system-out>
	</testcase>
	<testcase name="Pages.Two" classname="Pages.Two" time="0.1" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[ RUN      ] Pages.Two
/src/tests/output/templates_test.cpp:434: Skipped
no sample pages (&lt;shared&gt; &amp; more)
[  SKIPPED ] Pages.Two (0 ms)
</system-out>
	</testcase>
	<testcase name="LoadsNoQt" classname="LoadsNoQt" time="0.1" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>SKIPPED: ldd is not installed
</system-out>
	</testcase>
	<testcase name="Quiet" classname="Quiet" time="0.1" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out></system-out>
	</testcase>
	<testcase name="ui" classname="ui" time="2" status="run">
		<system-out>PASS   : TDialogForm::initTestCase()
SKIP   : TDialogForm::opens(general help) no sample pages (&lt;shared&gt; &amp; more)
   Loc: [/src/tests/ui/dialog_form_test.cpp(431)]
</system-out>
	</testcase>
	<testcase name="Passes" classname="Passes" time="0.1" status="run">
		<system-out>/src/x.cpp:1: Skipped
not a skip: the test ran
</system-out>
	</testcase>
	<testcase name="Fails" classname="Fails" time="0.1" status="fail">
		<failure message=""/>
		<system-out></system-out>
	</testcase>
</testsuite>
XML
check "skips of four kinds" \
  "5 tests skipped: no sample pages (<shared> & more) (3); ldd is not installed (1); SKIP_RETURN_CODE=77 (1)" \
  "$(sh "$script" "$work/results.xml")"

# The first test case alone.
{ sed '/"Pages.Two"/,$d' "$work/results.xml" && echo "</testsuite>"; } >"$work/one.xml"
check "one skip" "1 test skipped: no sample pages (<shared> & more)" "$(sh "$script" "$work/one.xml")"

sed '/status="notrun"/,/<\/testcase>/d; /SKIP   :/d' "$work/results.xml" >"$work/none.xml"
check "no skip" "" "$(sh "$script" "$work/none.xml")"
check "no file" "" "$(sh "$script" "$work/missing.xml")"

[ "$failures" -eq 0 ] || exit 1
echo "skipped-tests.sh: all cases passed"
