#!/usr/bin/env bash
# Tilequill beside two puzzle games a Linux player might pick instead (gweled, gemdropx, from
# Debian), on one virtual X display: time from exec to the first picture that is not black,
# CPU on the first screen left alone (the 10 s from 5 s after the start, and the 10 s from 8 s,
# past Tilequill's opening: its logo and the menu's entrance end 7.6 s in), while playing (a
# move every half second) and with a level open after playing, resident and proportional
# memory (after the idle time on the first screen, and with the level open), and for
# Tilequill the time from a swap to the first changed pixel of its two tiles. Run by hand
# after a build (not part of the tests):
#
#   bench/desktop_peers.sh [RUNS]       (default 5; medians of the runs are printed)
#
# TILEQUILL=path measures another build; TILEQUILL_BEFORE=path measures a second build in
# the same run, its rounds interleaved with the first's (a column "Tilequill before").
# For comparisons that must repeat: BENCH_SEED=N makes the moves a fixed sequence (the same
# drags in every round and for every build, from bash's generator seeded with N) and starts
# Tilequill's level with --seed N (the same board); BENCH_PARTS="play level" measures only
# those parts (any of first idle play level swap; default all: the others print "-", and
# the first screen is not waited for); BENCH_PROGRAMS="before tilequill" picks programs;
# BENCH_PERF=DIR records the play part of each program with perf (call graphs, the probes'
# core) into DIR/NAME-ROUND.data, for profiles only: the figures of such a run are not clean.
#
# Installs what it needs with apt-get when missing (Xvfb, xdotool, the two games, the X11
# headers for the probe; bench/desktop/display.sh) and builds the probe
# (bench/desktop/first_frame.c) with cc. Every
# program gets the same silent sound device that keeps real time (SDL's dummy driver; the
# null ALSA device for sound opened without SDL), a fresh home and, for Tilequill, a fresh
# documents directory: each run is a first launch. CPU is user + system time of the whole
# process (all threads) over the window, as % of one core. On a shared machine the absolute
# figures wander; the ratios, measured in one run, are what to compare.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
GAME=${TILEQUILL:-build/host/tilequill}
SETTLE_SECONDS=5
IDLE_SECONDS=10
PLAY_SECONDS=10
PLAY_INTERVAL=0.5
SWAPS=21
PARTS=" ${BENCH_PARTS:-first idle play level swap} "
want() { [[ $PARTS == *" $1 "* ]]; }

if [ ! -x "$GAME" ]; then
  echo "desktop_peers.sh: build the game first ($GAME is missing)" >&2
  exit 1
fi

BENCH_NAME=desktop_peers.sh
BENCH_PACKAGES="/usr/games/gweled:gweled /usr/games/gemdropx:gemdropx"
# shellcheck source=bench/desktop/display.sh
. bench/desktop/display.sh

# What the player does: on the first screen, whatever starts a game; then for PLAY_SECONDS,
# every PLAY_INTERVAL a drag across a random spot of the board (and arrow keys where the game is
# played with keys). Tilequill's Play opens the category list, where a first game has yet to
# buy its first category: its level comes from a start straight onto it instead (--level, on
# the same saved game; run_one's pid is the new process then), and the first game's lessons
# are skipped with the SKIP button below the board.
start_game() {
  local name=$1 X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(window_of "$2")")"
  case $name in
  gweled) xdotool mousemove $((X + 50)) $((Y + 178)) click 1 ;; # "Normal"
  gemdropx) xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key space ;;
  tilequill)
    stop_program "$pid"
    HOME="$home" XDG_DATA_HOME="$home/data" taskset -c "$BENCH_PROGRAM_CPUS" "$game" --data-dir "$home/save" \
      --level 1:1 ${BENCH_SEED:+--seed "$BENCH_SEED"} >/dev/null 2>&1 &
    pid=$!
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$(window_of "$2")")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 737 / 1000)) click 1
    ;;
  *) xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) ;;
  esac
}
play() {
  local name=$1 X Y WIDTH HEIGHT SCREEN WINDOW end x y
  eval "$(xdotool getwindowgeometry --shell "$(window_of "$2")")"
  end=$((SECONDS + PLAY_SECONDS))
  [ -n "${BENCH_SEED:-}" ] && RANDOM=$BENCH_SEED
  while [ $SECONDS -lt $end ]; do
    x=$((X + WIDTH / 8 + RANDOM % (WIDTH * 3 / 4)))
    y=$((Y + HEIGHT / 6 + RANDOM % (HEIGHT * 7 / 12)))
    if [ "$name" = gemdropx ]; then
      xdotool key Left key Up key Right key Up
    else
      xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + WIDTH / 10)) "$y" mouseup 1
    fi
    sleep "$PLAY_INTERVAL"
  done
}

# Tilequill's swap: the two tiles left and right of the bottom row's middle, SWAPS times, back
# and forth; the median milliseconds from the drag to the first changed pixel of the tiles.
swap_time() {
  local line
  line=$(swap_latency "$(window_of "$1")" "$SWAPS" 500 787 609 787 50 2>/dev/null | tail -1) || true
  case $line in
  median*) echo "${line#median }" ;;
  *) echo "-" ;;
  esac
}

# One run of one program: first picture, idle, play, level open; one line of figures.
run_one() {
  local name=$1 title=$2 game=${3:-}
  shift 3
  local home="$WORK/home-$name" out pid first idle playcpu level rss pss threads levelrss swap="-"
  rm -rf "$home" && mkdir -p "$home"
  out=$(HOME="$home" XDG_DATA_HOME="$home/data" first_frame "$@" 2>/dev/null) || {
    echo "desktop_peers.sh: $name showed nothing: $out" >&2
    kill "${out#* }" 2>/dev/null || true
    return 1
  }
  first=${out% *}
  pid=${out#* }
  want first || first="-"
  local t5 t8 t15 t18 late="-" idle="-" rss="-" pss="-" threads="-"
  if want idle; then
    sleep "$SETTLE_SECONDS"
    # 5 to 15 s, and 8 to 18 s (all of the opening over).
    t5=$(cpu_ticks "$pid")
    sleep 3
    t8=$(cpu_ticks "$pid")
    sleep $((IDLE_SECONDS - 3))
    t15=$(cpu_ticks "$pid")
    sleep 3
    t18=$(cpu_ticks "$pid")
    idle=$(awk -v a="$t5" -v b="$t15" -v s="$IDLE_SECONDS" -v k="$TICK" 'BEGIN { printf "%.2f", (b - a) * 100 / (s * k) }')
    late=$(awk -v a="$t8" -v b="$t18" -v s="$IDLE_SECONDS" -v k="$TICK" 'BEGIN { printf "%.2f", (b - a) * 100 / (s * k) }')
    rss=$(rss_of "$pid")
    pss=$(pss_of "$pid")
    threads=$(threads_of "$pid")
  fi
  if want swap || want play || want level; then
    start_game "$name" "$title"
    sleep 2
  fi
  [ "$name" = tilequill ] && want swap && swap=$(swap_time "$title")
  local t0 t1
  playcpu="-" level="-" levelrss="-"
  if want play; then
    local perfpid=""
    if [ -n "${BENCH_PERF:-}" ]; then
      mkdir -p "$BENCH_PERF"
      taskset -c "$BENCH_PROBE_CPU" perf record -q -g -p "$pid" -o "$BENCH_PERF/$PERF_TAG-$run.data" \
        -- sleep "$PLAY_SECONDS" >/dev/null 2>&1 &
      perfpid=$!
    fi
    t0=$(cpu_ticks "$pid")
    play "$name" "$title"
    t1=$(cpu_ticks "$pid")
    playcpu=$(awk -v a="$t0" -v b="$t1" -v s="$PLAY_SECONDS" -v k="$TICK" 'BEGIN { printf "%.2f", (b - a) * 100 / (s * k) }')
    [ -n "$perfpid" ] && wait "$perfpid"
  fi
  if want level; then
    sleep 3
    level=$(cpu_over "$pid" "$IDLE_SECONDS")
    levelrss=$(rss_of "$pid")
  fi
  stop_program "$pid" # gone before the next run looks for a first picture
  echo "$first $idle $level $playcpu $rss $threads $levelrss $pss $swap $late"
}


declare -A FIG
PROGRAMS="tilequill gweled gemdropx"
[ -n "${TILEQUILL_BEFORE:-}" ] && PROGRAMS="before $PROGRAMS"
PROGRAMS=${BENCH_PROGRAMS:-$PROGRAMS}
for name in $PROGRAMS; do : >"$WORK/$name.txt"; done
# Rounds interleaved: every program once per round, so the machine's load falls on all alike.
for run in $(seq "$RUNS"); do
  for name in $PROGRAMS; do
    PERF_TAG=$name
    case $name in
    before) line=$(run_one tilequill Tilequill "$TILEQUILL_BEFORE" "$TILEQUILL_BEFORE" --data-dir "$WORK/home-tilequill/save") ;;
    tilequill) line=$(run_one tilequill Tilequill "$GAME" "$GAME" --data-dir "$WORK/home-tilequill/save") ;;
    gweled) line=$(run_one gweled Gweled "" /usr/games/gweled) ;;
    gemdropx) line=$(run_one gemdropx "Gem Drop" "" /usr/games/gemdropx) ;;
    esac
    echo "$line" >>"$WORK/$name.txt"
    echo "desktop_peers.sh: $name run $run (first ms, idle %, level %, play %, KB, threads, KB in the level, PSS KB, swap ms, idle 8-18 s %): $line" >&2
  done
done
for name in $PROGRAMS; do
  for col in 1 2 3 4 5 6 7 8 9 10; do
    FIG[$name,$col]=$(awk -v c="$col" '$c != "-" {print $c}' "$WORK/$name.txt" | median)
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
before_cell() { [ -n "${TILEQUILL_BEFORE:-}" ] && printf ' %s |' "$1"; }
row() { # label column [megabytes]
  local t=${FIG[tilequill,$2]:--} g=${FIG[gweled,$2]:--} d=${FIG[gemdropx,$2]:--} b=${FIG[before,$2]:-}
  if [ -n "${3:-}" ]; then
    printf '| %s |%s %s | %s | %s | %s | %s |\n' "$1" "$(before_cell "$(megabytes "$b")")" "$(megabytes "$t")" \
      "$(megabytes "$g")" "$(megabytes "$d")" "$(ratio "$t" "$g")" "$(ratio "$t" "$d")"
  else
    printf '| %s |%s %s | %s | %s | %s | %s |\n' "$1" "$(before_cell "$b")" "$t" "$g" "$d" "$(ratio "$t" "$g")" "$(ratio "$t" "$d")"
  fi
}
megabytes() { awk -v k="$1" 'BEGIN { if (k == "" || k == "-") print "-"; else printf "%.1f", k / 1024 }'; }
cpu=$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//')
echo
echo "Medians of $RUNS interleaved runs on $(nproc) x $cpu, Xvfb 1280x1024, display on core $BENCH_DISPLAY_CPU,"
echo "programs on cores $BENCH_PROGRAM_CPUS, $(date +%Y-%m-%d):"
echo
if [ -n "${TILEQUILL_BEFORE:-}" ]; then
  echo "| figure | Tilequill before | Tilequill | gweled | gemdropx | Tilequill / gweled | Tilequill / gemdropx |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| figure | Tilequill | gweled | gemdropx | Tilequill / gweled | Tilequill / gemdropx |"
  echo "|---|---|---|---|---|---|"
fi
row "exec to first non-black frame (ms)" 1
row "CPU, first screen 5 to 15 s after the start (% of one core)" 2
row "CPU, first screen 8 to 18 s after the start (% of one core)" 10
row "CPU, playing, a move every $PLAY_INTERVAL s (% of one core)" 4
row "CPU, level open after playing, no input (% of one core)" 3
row "resident memory, first screen (MB)" 5 mb
row "proportional memory, first screen (MB)" 8 mb
row "resident memory, level open (MB)" 7 mb
row "threads" 6
row "swap to the first changed pixel of its tiles (ms, median of $SWAPS)" 9
