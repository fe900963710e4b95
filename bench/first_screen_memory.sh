#!/usr/bin/env bash
# Where Tilequill's memory goes on its first screen: resident and proportional memory of a
# first launch, SECONDS after the start (default 15, the main menu come to rest), split by
# what holds it, from /proc/PID/smaps: the heap and anonymous mappings (pictures, copies,
# sounds, everything allocated), the shared libraries and the program (their pages read and
# their relocated data), the window's shared-memory surface, the rest. Run by hand after a
# build (not part of the tests):
#
#   bench/first_screen_memory.sh [RUNS [SECONDS]]       (default 5 runs; medians printed)
#
# TILEQUILL=path measures another build; TILEQUILL_BEFORE=path measures a second build in
# the same run, its runs interleaved with the first's. The display, its cores and the silent
# sound device are bench/desktop/display.sh's, as for bench/desktop_peers.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
AT=${2:-15}
GAME=${TILEQUILL:-build/host/tilequill}
if [ ! -x "$GAME" ]; then
  echo "first_screen_memory.sh: build the game first ($GAME is missing)" >&2
  exit 1
fi
BENCH_NAME=first_screen_memory.sh
# shellcheck source=bench/desktop/display.sh
. bench/desktop/display.sh

# KB of one process: "rss pss heap+anon libraries surface other" (resident, except pss).
split_of() {
  awk -v rss="$(rss_of "$1")" -v pss="$(pss_of "$1")" '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : ""; next }
    /^Rss:/ {
      if (name == "" || name == "[heap]") kind = "anon"
      else if (name ~ /SYSV|memfd/) kind = "surface"
      else if (name ~ /\.so|tilequill/) kind = "lib"
      else kind = "other"
      kb[kind] += $2
    }
    END { printf "%d %d %d %d %d %d\n", rss, pss, kb["anon"], kb["lib"], kb["surface"], kb["other"] }
  ' "/proc/$1/smaps"
}

run_one() {
  local game=$1 home="$WORK/home" out pid line
  rm -rf "$home" && mkdir -p "$home"
  out=$(HOME="$home" XDG_DATA_HOME="$home/data" first_frame "$game" --data-dir "$home/save" 2>/dev/null) || {
    echo "first_screen_memory.sh: $game showed nothing: $out" >&2
    kill "${out#* }" 2>/dev/null || true
    return 1
  }
  pid=${out#* }
  sleep "$AT"
  line=$(split_of "$pid")
  stop_program "$pid"
  echo "$line"
}

NAMES="after"
[ -n "${TILEQUILL_BEFORE:-}" ] && NAMES="before after"
for name in $NAMES; do : >"$WORK/$name.txt"; done
for run in $(seq "$RUNS"); do
  for name in $NAMES; do
    game=$GAME
    [ "$name" = before ] && game=$TILEQUILL_BEFORE
    line=$(run_one "$game")
    echo "$line" >>"$WORK/$name.txt"
    echo "first_screen_memory.sh: $name run $run (KB: resident, proportional, heap and anonymous, libraries, surface, other): $line" >&2
  done
done
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
fig() { awk -v c="$2" '{print $c}' "$WORK/$1.txt" | median; }
echo
echo "Medians of $RUNS runs, $AT s after the start, $(date +%Y-%m-%d) (MB):"
echo
if [ -n "${TILEQUILL_BEFORE:-}" ]; then
  echo "| memory | before | after | after / before |"
  echo "|---|---|---|---|"
else
  echo "| memory | Tilequill |"
  echo "|---|---|"
fi
col=1
for label in "resident" "proportional" "resident: heap and anonymous" "resident: libraries and the program" "resident: the window's surface" "resident: other"; do
  a=$(fig after "$col")
  if [ -n "${TILEQUILL_BEFORE:-}" ]; then
    b=$(fig before "$col")
    printf '| %s | %s | %s | %s |\n' "$label" "$(mb "$b")" "$(mb "$a")" "$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
  else
    printf '| %s | %s |\n' "$label" "$(mb "$a")"
  fi
  col=$((col + 1))
done
