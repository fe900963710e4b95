#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the optimised build,
# then the same suites under the address and undefined-behaviour sanitizers.
# TQ_TEST_PRESETS="default" runs only the first; extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/check.sh
jobs=$(nproc 2>/dev/null || echo 2)
for preset in ${TQ_TEST_PRESETS:-default asan}; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs" --no-tests=error "$@"
done
