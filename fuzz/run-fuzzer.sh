#!/bin/sh
# Builds the extraction fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; the CMake option QUORVEL_FUZZ) and runs it on a
# working copy of its corpus: any bytes as a results page, through the whole
# extraction.
#   fuzz/run-fuzzer.sh [seconds] [extra libFuzzer options...]
# New inputs collect in fuzz/corpus-work/; to keep a small set, merge them,
# e.g.:
#   build-fuzz/fuzz/assemble_fuzzer -merge=1 fuzz/corpus fuzz/corpus-work
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-300}
[ $# -gt 0 ] && shift
out=${FUZZ_BUILD_DIR:-build-fuzz}
corpus=fuzz/corpus work=fuzz/corpus-work max_len=200000
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DQUORVEL_FUZZ=ON -DQUORVEL_DIALOG=OFF -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF \
  -DQUORVEL_MAN_PAGE=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target assemble_fuzzer
mkdir -p "$work"
exec "$out/fuzz/assemble_fuzzer" -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 \
  -max_total_time="$seconds" -print_final_stats=1 "$@" "$work" "$corpus"
