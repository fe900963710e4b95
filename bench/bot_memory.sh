#!/usr/bin/env bash
# Peak resident memory and wall time of the autoplay bot over a short and a long run, in
# each build that exists (the optimised one, and the address-sanitizer one when built), so
# that memory that grows with the number of puzzles shows. Run by hand after a build (not
# part of the tests):
#
#   bench/bot_memory.sh [SHORT LONG [SEED...]]      (default 50 1000, seed 7)
#
# Prints one row per build and seed; the last column is long / short peak memory (flat is
# 1.0). Under the address sanitizer every freed block waits in a quarantine (256 MB by
# default) before its memory is used again, so there memory follows how much a run
# allocates and frees, not what it keeps; the optimised build shows what it keeps.
set -euo pipefail
cd "$(dirname "$0")/.."
SHORT=${1:-50}
LONG=${2:-1000}
shift $(($# > 2 ? 2 : $#))
SEEDS=("$@")
[ ${#SEEDS[@]} -eq 0 ] && SEEDS=(7)

command -v /usr/bin/time >/dev/null || {
  echo "bot_memory.sh: needs /usr/bin/time (apt-get install time)" >&2
  exit 1
}

# peak KB and seconds of one run: "KB SECONDS EXIT"
measure() {
  local out rc
  out=$(mktemp)
  set +e
  /usr/bin/time -f "%M %e" -o "$out" "$@" >/dev/null 2>&1
  rc=$?
  set -e
  echo "$(tail -n 1 "$out") $rc"
  rm -f "$out"
}

echo "| build | seed | peak at $SHORT puzzles | peak at $LONG puzzles | time at $LONG | $LONG / $SHORT |"
echo "|---|---|---|---|---|---|"
for build in build build-asan; do
  game="$build/host/tilequill"
  [ -x "$game" ] || continue
  for seed in "${SEEDS[@]}"; do
    read -r kb1 _ rc1 < <(measure "$game" --autoplay "$SHORT" --seed "$seed")
    read -r kb2 s2 rc2 < <(measure "$game" --autoplay "$LONG" --seed "$seed")
    note=""
    [ "$rc1" != 0 ] || [ "$rc2" != 0 ] && note=" (a run ended with exit code $rc1/$rc2)"
    awk -v b="$build" -v seed="$seed" -v a="$kb1" -v c="$kb2" -v s="$s2" -v n="$note" 'BEGIN {
      printf "| %s | %s | %.1f MB | %.1f MB | %.0f s | %.2f%s |\n", b, seed, a / 1024, c / 1024, s, c / a, n }'
  done
done
