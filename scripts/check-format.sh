#!/bin/sh
# Checks every C++ file in the repository against .clang-format; lists the
# files that differ and fails when there is any. To mend a file:
#   clang-format -i FILE
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
[ -n "$files" ] || { echo "no C++ files found" >&2; exit 1; }
differ=""
count=0
for file in $files; do
  count=$((count + 1))
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    differ="$differ $file"
  fi
done
if [ -n "$differ" ]; then
  set -- $differ
  echo "clang-format: $# of $count C++ files differ from .clang-format:"
  for file in $differ; do
    echo "  $file ($(clang-format "$file" | diff "$file" - | grep -c '^[<>]') lines)"
  done
  exit 1
fi
echo "clang-format: all $count C++ files match .clang-format"
