#!/usr/bin/env bash
# Installs what is missing, runs the source checks, builds everything and runs every test:
# first the optimised build, then the same suites under the address and undefined-behaviour
# sanitizers, then the tests that start threads (label threads) under the thread sanitizer,
# then the fuzz targets, each replaying its seed corpus once (a fuzzer that no longer builds
# or crashes on a seed fails the tests), then the Debian packages, built with Debian's flags
# into a scratch folder and checked (scripts/package.sh --check: lintian, the desktop
# validators, Depends), and last the browser build (scripts/web.sh) and its tests in Chromium
# (tests/web/run.sh). TQ_TEST_PRESETS="default" runs only the first (no packages, no browser
# tests); TQ_SKIP_WEB=1 leaves out the browser build and tests (for developers: CI runs them);
# TQ_JOBS sets the parallel jobs (default: all cores); extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
export TQ_JOBS=$jobs
# The checks read the default preset's compile database.
cmake --preset default >/dev/null
scripts/check.sh
for preset in ${TQ_TEST_PRESETS:-default asan tsan fuzz package}; do
  if [ "$preset" = package ]; then
    echo "== Debian packages"
    scripts/package.sh --check
    continue
  fi
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs" --no-tests=error "$@"
done
if [ -z "${TQ_TEST_PRESETS:-}" ] && [ "${TQ_SKIP_WEB:-0}" != 1 ]; then
  echo "== web build"
  scripts/web.sh
  echo "== web tests"
  tests/web/run.sh
fi
