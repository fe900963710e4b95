#!/usr/bin/env bash
# Tilequill's CPU on each screen left alone, in a real window on a virtual X display (no
# hardware OpenGL, so SDL's software renderer, as on many remote and virtual desktops): the
# logo over its loading, then the main menu, the category list, a level map, the game screen,
# the settings wheel over the main menu, the help and the credits, each opened on its own
# (--screen, --level). Run by hand after a build (not part of the tests):
#
#   bench/idle_screens.sh [RUNS]       (default 3; medians of the runs are printed)
#
# For each screen two figures, as % of one core (user + system time of the whole process):
# from 5 to 15 s after the last input or the start, while idle animations (bouncing buttons,
# drifting clouds and floaters, the hint) are drawn 15 times a second, and from 22 to 32 s,
# when they wait unseen for the player and the loop sleeps; and the resident memory then. A
# fresh documents directory for every run. What it installs and how it measures is
# bench/desktop/display.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-3}
GAME=${TILEQUILL:-build/host/tilequill}

if [ ! -x "$GAME" ]; then
  echo "idle_screens.sh: build the game first ($GAME is missing)" >&2
  exit 1
fi

BENCH_NAME=idle_screens.sh
# shellcheck source=bench/desktop/display.sh
. bench/desktop/display.sh

# name|arguments|what the player does first ("" nothing; settings: the gear in the corner;
# skip: the first game's lessons skipped)
SCREENS=(
  "main menu|--screen menu|"
  "category list|--screen category|"
  "level map|--screen map:1|"
  "game screen|--level 1:1|skip"
  "settings over the menu|--screen menu|settings"
  "help|--screen help|"
  "credits|--screen credits|"
)

click_at() { # fraction of the width and of the height, in thousandths
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(window_of Tilequill)")"
  xdotool mousemove $((X + WIDTH * $1 / 1000)) $((Y + HEIGHT * $2 / 1000)) click 1
}

# One run of one screen: "slow% asleep% KB".
run_screen() {
  local args=$1 action=$2 home="$WORK/home" out pid slow asleep
  rm -rf "$home" && mkdir -p "$home"
  # shellcheck disable=SC2086
  out=$(HOME="$home" XDG_DATA_HOME="$home/data" "$WORK/first_frame" "$GAME" --data-dir "$home/save" $args 2>/dev/null) || {
    echo "idle_screens.sh: $args showed nothing: $out" >&2
    kill "${out#* }" 2>/dev/null || true
    return 1
  }
  pid=${out#* }
  case $action in
  settings) sleep 4 && click_at 50 960 ;; # the gear, bottom left, once the menu has come in
  skip) sleep 2 && click_at 500 737 ;;    # SKIP below the board
  esac
  # The pointer leaves the window; from here on nothing is done.
  xdotool mousemove 1270 1010
  sleep 5
  slow=$(cpu_over "$pid" 10)
  sleep 7
  asleep=$(cpu_over "$pid" 10)
  echo "$slow $asleep $(rss_of "$pid")"
  stop_program "$pid"
}

# The logo: CPU over its 2.5 s from the first picture (it loads the game meanwhile).
run_logo() {
  local home="$WORK/home" out pid cpu
  rm -rf "$home" && mkdir -p "$home"
  out=$(HOME="$home" XDG_DATA_HOME="$home/data" "$WORK/first_frame" "$GAME" --data-dir "$home/save" 2>/dev/null) || {
    kill "${out#* }" 2>/dev/null || true
    return 1
  }
  pid=${out#* }
  cpu=$(cpu_over "$pid" 2.4)
  echo "$cpu"
  stop_program "$pid"
}

megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
cpu=$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//')
: >"$WORK/logo.txt"
for run in $(seq "$RUNS"); do
  run_logo >>"$WORK/logo.txt"
done
echo
echo "Medians of $RUNS runs on $(nproc) x $cpu, Xvfb 1280x1024, $(date +%Y-%m-%d):"
echo
echo "| screen | CPU 5 to 15 s after input (% of one core) | CPU 22 to 32 s (% of one core) | resident memory (MB) |"
echo "|---|---|---|---|"
echo "| logo (its 2.5 s, loading the game) | $(median <"$WORK/logo.txt") | | |"
for entry in "${SCREENS[@]}"; do
  IFS='|' read -r name args action <<<"$entry"
  : >"$WORK/screen.txt"
  for run in $(seq "$RUNS"); do
    line=$(run_screen "$args" "$action")
    echo "idle_screens.sh: $name run $run (% at 15 frames a second, % asleep, KB): $line" >&2
    echo "$line" >>"$WORK/screen.txt"
  done
  slow=$(awk '{print $1}' "$WORK/screen.txt" | median)
  asleep=$(awk '{print $2}' "$WORK/screen.txt" | median)
  kb=$(awk '{print $3}' "$WORK/screen.txt" | median)
  echo "| $name | $slow | $asleep | $(megabytes "$kb") |"
done
