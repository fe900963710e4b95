#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game
# (try --help). TQ_JOBS sets the parallel build jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The content generators read it too.
export TQ_JOBS=$jobs
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target tilequill
exec build/host/tilequill "$@"
