#!/bin/sh
# Builds the extraction fuzzer with clang (libFuzzer + AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on a working copy of its corpus:
# any bytes as a results page, through the whole extraction.
#   fuzz/run-fuzzer.sh [seconds] [extra libFuzzer options...]
# New inputs collect in fuzz/corpus-work/; to keep a small set, merge them,
# e.g.:
#   build-fuzz/assemble_fuzzer -merge=1 fuzz/corpus fuzz/corpus-work
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-300}
[ $# -gt 0 ] && shift
out=build-fuzz
CXX=${CXX:-clang++}
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I."
sources="fuzz/assemble_fuzzer.cpp extract/*.cpp report/*.cpp util/handy.cpp util/text_lines.cpp"
corpus=fuzz/corpus work=fuzz/corpus-work max_len=200000
mkdir -p "$out" "$work"
# shellcheck disable=SC2086
$CXX $flags $(pkg-config --cflags libpcre2-8) $sources $(pkg-config --libs libpcre2-8) \
  -o "$out/assemble_fuzzer"
exec "$out/assemble_fuzzer" -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 \
  -max_total_time="$seconds" -print_final_stats=1 "$@" "$work" "$corpus"
