#!/usr/bin/env bash
# Source checks run before the tests: formatting with the committed .clang-format.
# Prints the files that differ and fails; `scripts/check.sh --fix` formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  echo "check.sh: not formatted with .clang-format (run scripts/check.sh --fix):" >&2
  grep -oE '^[^:]+:[0-9]+' <<<"$out" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "check.sh: formatting ok (${#files[@]} files)"
