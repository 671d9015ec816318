#!/bin/sh
# Builds a fuzzer with clang (libFuzzer + AddressSanitizer) and runs it on a
# working copy of its corpus.
#   fuzz/run-fuzzer.sh [seconds] [extra libFuzzer options...]
#   FUZZER=byte_pattern fuzz/run-fuzzer.sh [seconds] ...
# assemble (the default): any bytes as a results page, through the whole
# extraction. byte_pattern: the engine's native matching against the
# library's, on generated patterns and subjects.
# New inputs collect in fuzz/corpus-work/ (byte-pattern-corpus-work/); to keep
# a small set, merge them, e.g.:
#   build-fuzz/assemble_fuzzer -merge=1 fuzz/corpus fuzz/corpus-work
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-300}
[ $# -gt 0 ] && shift
out=build-fuzz
fuzzer=${FUZZER:-assemble}
CXX=${CXX:-clang++}
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I."
case "$fuzzer" in
  assemble)
    sources="fuzz/assemble_fuzzer.cpp extract/*.cpp report/*.cpp util/handy.cpp util/text_lines.cpp"
    corpus=fuzz/corpus work=fuzz/corpus-work max_len=200000 ;;
  byte_pattern)
    sources="fuzz/byte_pattern_fuzzer.cpp extract/byte_pattern.cpp extract/regex_engine.cpp"
    corpus=fuzz/byte-pattern-corpus work=fuzz/byte-pattern-corpus-work max_len=400 ;;
  *)
    echo "unknown fuzzer: $fuzzer (assemble or byte_pattern)" >&2
    exit 2 ;;
esac
mkdir -p "$out" "$work"
# shellcheck disable=SC2086
$CXX $flags $(pkg-config --cflags libpcre2-8) $sources $(pkg-config --libs libpcre2-8) \
  -o "$out/${fuzzer}_fuzzer"
exec "$out/${fuzzer}_fuzzer" -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 \
  -max_total_time="$seconds" -print_final_stats=1 "$@" "$work" "$corpus"
