#!/usr/bin/env bash
# Times the content generator drawing the whole asset set from scratch, on 2 worker threads
# (the CI machine's core count) and on all cores. Usage: bench/assetgen_bench.sh [build dir] [runs]
set -euo pipefail
build="${1:-build}"
runs="${2:-3}"
gen="$build/tools/assetgen/tq_assetgen"
if [ ! -x "$gen" ]; then
  echo "assetgen_bench: build tq_assetgen first (cmake --build $build --target tq_assetgen)" >&2
  exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for jobs in 2 "$(nproc)"; do
  best=""
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$out/assets"
    start=$(date +%s.%N)
    "$gen" --out "$out/assets" --jobs "$jobs" >/dev/null
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  files=$(find "$out/assets" -type f | wc -l)
  printf 'assetgen: %d files from scratch, %2d threads: best of %d runs %.2f s\n' "$files" "$jobs" "$runs" "$best"
done
