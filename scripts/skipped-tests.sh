#!/bin/sh
# Prints one line saying how many tests were skipped and why, from the JUnit
# file that `ctest --output-junit` wrote; nothing when none was skipped or
# the file is missing. ctest itself shows the reasons only with -V.
#   scripts/skipped-tests.sh RESULTS.xml
# The reason of a skipped test is what it printed: GoogleTest's message (the
# line after "...: Skipped"), a script's "SKIPPED: <reason>" line, or else
# ctest's own (e.g. "SKIP_RETURN_CODE=77"). QtTest functions that skipped
# ("SKIP   : Class::function() <reason>") count as tests of their own, as
# their binary passes.
set -eu
[ -f "${1:-}" ] || exit 0
awk '
  function unescape(text) {
    gsub(/&lt;/, "<", text)
    gsub(/&gt;/, ">", text)
    gsub(/&quot;/, "\"", text)
    gsub(/&apos;/, "\047", text)
    gsub(/&amp;/, "\\&", text)
    return text
  }
  function count(reason) {
    if (!(reason in counts)) {
      order[++reasons] = reason
    }
    counts[reason]++
    total++
  }
  /<testcase / {
    skipped = ($0 ~ /status="notrun"/)
    reason = ""
    fallback = ""
    after_skipped = 0
  }
  skipped && /<skipped message="/ {
    fallback = $0
    sub(/.*<skipped message="/, "", fallback)
    sub(/".*/, "", fallback)
  }
  {
    line = $0
    sub(/.*<system-out>/, "", line)
    if (after_skipped) {
      if (reason == "") {
        reason = line
      }
      after_skipped = 0
    }
    if (skipped && line ~ /: Skipped$/) {
      after_skipped = 1
    }
    if (skipped && reason == "" && line ~ /^SKIPPED: /) {
      reason = substr(line, 10)
    }
    if (line ~ /^SKIP +: /) {
      sub(/^SKIP +: [^(]*\([^)]*\) */, "", line)
      count(unescape(line))
    }
  }
  /<\/testcase>/ && skipped {
    count(unescape(reason != "" ? reason : fallback != "" ? fallback : "no reason given"))
    skipped = 0
  }
  END {
    if (total == 0) {
      exit
    }
    text = total (total == 1 ? " test" : " tests") " skipped: "
    for (i = 1; i <= reasons; i++) {
      text = text (i > 1 ? "; " : "") order[i]
      if (reasons > 1) {
        text = text " (" counts[order[i]] ")"
      }
    }
    print text
  }
' "$1"
