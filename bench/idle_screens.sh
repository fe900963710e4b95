#!/usr/bin/env bash
# Tilequill's CPU on each screen left alone, in a real window on a virtual X display (no
# hardware OpenGL, so SDL's software renderer, as on many remote and virtual desktops): the
# logo over its loading, the main menu's entrance (its first 5 s), then the main menu, the
# category list, a level map, the game screen, the settings wheel over the main menu, the help
# and the credits, each opened on its own (--screen, --level). Run by hand after a build (not
# part of the tests):
#
#   bench/idle_screens.sh [RUNS]       (default 3; medians of the runs are printed)
#
# BENCH_SCREENS="credits|settings" measures only the rows whose names match that extended
# regular expression (the logo, the entrance and its yardstick are rows too).
#
# For each screen two figures, as % of one core (user + system time of the whole process):
# from 5 to 15 s after the last input or the start, while idle animations (bouncing buttons,
# drifting clouds and floaters, the hint) are drawn 15 times a second, and from 22 to 32 s,
# when they wait unseen for the player and the loop sleeps; and the resident and proportional
# memory then. TILEQUILL_BEFORE=path measures a second build in the same run, each screen's
# runs interleaved with the first's (a "before" figure beside each). A
# fresh documents directory for every run. The entrance is also drawn by the plainest SDL
# program (bench/desktop/menu_entrance.c: the same pictures, motions and rate with SDL's
# software renderer, whole frames, in a window of the game's size), measured the same way in
# the same rounds as the yardstick for it. What it installs and how it measures is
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
IMAGES="$(dirname "$GAME")/../assets/images/hi"
# shellcheck disable=SC2046
if ! cc -O2 -Wall -o "$WORK/menu_entrance" bench/desktop/menu_entrance.c $(sdl2-config --cflags --libs) -lSDL2_image -lm; then
  echo "idle_screens.sh: the SDL yardstick does not build (libsdl2-dev and libsdl2-image-dev, scripts/deps.sh)" >&2
  exit 1
fi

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

# One run of one screen with one build: "slow% asleep% KB PSS-KB".
run_screen() {
  local game=$1 args=$2 action=$3 home="$WORK/home" out pid slow asleep
  rm -rf "$home" && mkdir -p "$home"
  # shellcheck disable=SC2086
  out=$(HOME="$home" XDG_DATA_HOME="$home/data" first_frame "$game" --data-dir "$home/save" $args 2>/dev/null) || {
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
  echo "$slow $asleep $(rss_of "$pid") $(pss_of "$pid")"
  stop_program "$pid"
}

# CPU over the first SECONDS from the first picture: the logo's 2.5 s (it loads the game
# meanwhile), or the main menu's entrance.
run_opening() {
  local game=$1 seconds=$2 home="$WORK/home" out pid cpu
  shift 2
  rm -rf "$home" && mkdir -p "$home"
  out=$(HOME="$home" XDG_DATA_HOME="$home/data" first_frame "$game" --data-dir "$home/save" "$@" 2>/dev/null) || {
    kill "${out#* }" 2>/dev/null || true
    return 1
  }
  pid=${out#* }
  # The game's window size, for the yardstick's window.
  [ "$stem" = entrance ] && [ ! -s "$WORK/window-size" ] && (
    eval "$(xdotool getwindowgeometry --shell "$(window_of Tilequill)")"
    echo "$WIDTH $HEIGHT" >"$WORK/window-size"
  )
  cpu=$(cpu_over "$pid" "$seconds")
  echo "$cpu"
  stop_program "$pid"
}

# The yardstick's CPU over the entrance's first SECONDS from its first picture.
run_yardstick() {
  local seconds=$1 out pid cpu
  # shellcheck disable=SC2046
  out=$(first_frame "$WORK/menu_entrance" "$IMAGES" $(cat "$WORK/window-size") 60 2>/dev/null) || {
    kill "${out#* }" 2>/dev/null || true
    return 1
  }
  pid=${out#* }
  cpu=$(cpu_over "$pid" "$seconds")
  echo "$cpu"
  stop_program "$pid"
}

megabytes() { awk -v k="$1" 'BEGIN { if (k == "" || k == "-") print "-"; else printf "%.1f", k / 1024 }'; }
BUILDS="GAME"
[ -n "${TILEQUILL_BEFORE:-}" ] && BUILDS="BEFORE GAME"
build_path() { if [ "$1" = BEFORE ]; then echo "$TILEQUILL_BEFORE"; else echo "$GAME"; fi; }
# "now" or "before / now" for a column of a builds' files.
cell() { # file-stem column [mb]
  local out="" b v
  for b in $BUILDS; do
    v=$(awk -v c="$2" '{print $c}' "$WORK/$1-$b.txt" | median)
    [ -n "${3:-}" ] && v=$(megabytes "$v")
    out="${out:+$out / }$v"
  done
  echo "$out"
}
cpu=$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//')
# Whether a row is measured (BENCH_SCREENS).
wanted() { [ -z "${BENCH_SCREENS:-}" ] || grep -Eq -- "$BENCH_SCREENS" <<<"$1"; }
: >"$WORK/yardstick.txt"
for opening in "logo|2.4|" "entrance|5|--screen menu"; do
  IFS='|' read -r stem seconds args <<<"$opening"
  wanted "$stem" || continue
  for b in $BUILDS; do : >"$WORK/$stem-$b.txt"; done
  for run in $(seq "$RUNS"); do
    for b in $BUILDS; do
      # shellcheck disable=SC2086
      run_opening "$(build_path "$b")" "$seconds" $args >>"$WORK/$stem-$b.txt"
    done
    [ "$stem" = entrance ] && run_yardstick "$seconds" >>"$WORK/yardstick.txt"
  done
done
echo
echo "Medians of $RUNS runs on $(nproc) x $cpu, Xvfb 1280x1024, display on core $BENCH_DISPLAY_CPU,"
echo "the game on cores $BENCH_PROGRAM_CPUS, $(date +%Y-%m-%d)${TILEQUILL_BEFORE:+ (before / now)}:"
echo
echo "| screen | CPU 5 to 15 s after input (% of one core) | CPU 22 to 32 s (% of one core) | resident memory (MB) | proportional memory (MB) |"
echo "|---|---|---|---|---|"
wanted logo && echo "| logo (its 2.5 s, loading the game) | $(cell logo 1) | | | |"
if wanted entrance; then
  echo "| main menu's entrance (its first 5 s) | $(cell entrance 1) | | | |"
  echo "| the same entrance by a plain SDL program ($(tr ' ' x <"$WORK/window-size"), whole frames) | $(median <"$WORK/yardstick.txt") | | | |"
fi
for entry in "${SCREENS[@]}"; do
  IFS='|' read -r name args action <<<"$entry"
  wanted "$name" || continue
  for b in $BUILDS; do : >"$WORK/screen-$b.txt"; done
  for run in $(seq "$RUNS"); do
    for b in $BUILDS; do
      line=$(run_screen "$(build_path "$b")" "$args" "$action")
      echo "idle_screens.sh: $name run $run, $b (% at 15 frames a second, % asleep, KB, PSS KB): $line" >&2
      echo "$line" >>"$WORK/screen-$b.txt"
    done
  done
  echo "| $name | $(cell screen 1) | $(cell screen 2) | $(cell screen 3 mb) | $(cell screen 4 mb) |"
done
