#!/usr/bin/env bash
# Checks that the page's content packages hold what each screen opens, so that the page's rule
# (a press is held until the packages of the screens it can open have arrived) never lets a
# screen open without its pictures. The desktop game is run off-screen under strace on the way
# to each screen, and each content file it opened must be in a package that screen waits for:
#   the category list:  core or screens (what a press on PLAY waits for);
#   help, credits:      core, screens or help (what any other press on the menu waits for);
#   a category's map (each of the 13): core, screens, maps and that one category's map pictures;
#   the game screen (a few levels, the daily challenge's too): core, screens, maps, help or game,
#   no map picture.
# Usage: package_content_check.sh GAME LISTS_FOLDER SCRATCH (the folder of the NAME-content.txt
# lists, matched in the page's order: core, screens, maps, help)
set -euo pipefail
game=$1 lists=$2 scratch=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v strace >/dev/null || { echo "strace is not installed (scripts/deps.sh --web installs it)" >&2; exit 1; }
mkdir -p "$scratch"
failed=0
check() { # WHAT ALLOWED(regex of packages) ARGS...: one start to the screen, its files checked
  local what=$1 allowed=$2
  shift 2
  local data="$scratch/data-${what//[^a-z0-9]/_}" trace="$scratch/strace.txt"
  rm -rf "$data"
  strace -f -qq -e trace=openat -o "$trace" "$game" --data-dir "$data" --headless --frames 300 --seed 1 "$@" \
    >"$scratch/game.log" 2>&1 || { echo "the game did not open $what: $(tail -2 "$scratch/game.log")" >&2; failed=1; return; }
  local files
  mapfile -t files < <(grep -o '"[^"]*/assets/[^"]*"' "$trace" | grep -v ENOENT | sed -e 's#^.*/assets/##' -e 's#"$##' | sort -u)
  [ "${#files[@]}" -gt 0 ] || { echo "$what opened no content at all (strace saw nothing)" >&2; failed=1; return; }
  local out
  out=$(python3 "$here/host/web/package_content.py" --out "$scratch" --which "${files[@]}" \
    --lists core="$lists/core-content.txt" screens="$lists/screens-content.txt" maps="$lists/maps-content.txt" \
    help="$lists/help-content.txt")
  local bad maps
  bad=$(awk -v ok="^($allowed)\$" '$2 !~ ok {print $1 " (in " $2 ")"}' <<<"$out")
  maps=$(awk '$2 ~ /^map-/ {print $2}' <<<"$out" | sort -u | wc -l)
  if [ -n "$bad" ]; then
    echo "$what opens content that is not in a package it waits for: $(tr '\n' ' ' <<<"$bad")" >&2
    failed=1
  elif [ "$maps" -gt 1 ]; then
    echo "$what opens the map pictures of more than one category: $(awk '$2 ~ /^map-/ {print $2}' <<<"$out" | sort -u | tr '\n' ' ')" >&2
    failed=1
  fi
}
check "the category list" "core|screens" --screen category
check "help" "core|screens|help" --screen help
check "credits" "core|screens|help" --screen credits
for c in $(seq 1 13); do
  check "the map of category $c" "core|screens|maps|map-.*" --screen "map:$c"
done
for level in 1:1 5:10 13:30 0:1; do
  check "level $level" "core|screens|maps|help|game" --level "$level"
done
exit $failed
