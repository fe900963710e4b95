#!/usr/bin/env bash
# Tilequill beside two puzzle games a Linux player might pick instead (gweled, gemdropx, from
# Debian), on one virtual X display: time from exec to the first picture that is not black,
# CPU on the first screen left alone (the 10 s from 8 s after the start, past the opening),
# while playing and with a level open after playing, and resident memory (after the idle
# time on the first screen, and with the level open). Run by hand after a build (not part of the tests):
#
#   bench/desktop_peers.sh [RUNS]       (default 5; medians of the runs are printed)
#
# Installs what it needs with apt-get when missing (Xvfb, xdotool, the two games, the X11
# headers for the probe) and builds the probe (bench/desktop/first_frame.c) with cc. Every
# program gets the same silent sound device that keeps real time (SDL's dummy driver; the
# null ALSA device for sound opened without SDL), a fresh home and, for Tilequill, a fresh
# documents directory: each run is a first launch. CPU is user + system time of the whole
# process (all threads) over the window, as % of one core. On a shared machine the absolute
# figures wander; the ratios, measured in one run, are what to compare.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
GAME=${TILEQUILL:-build/host/tilequill}
SETTLE_SECONDS=8
IDLE_SECONDS=10
PLAY_SECONDS=10

if [ ! -x "$GAME" ]; then
  echo "desktop_peers.sh: build the game first ($GAME is missing)" >&2
  exit 1
fi

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v cc >/dev/null || need+=(gcc)
[ -x /usr/games/gweled ] || need+=(gweled)
[ -x /usr/games/gemdropx ] || need+=(gemdropx)
[ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "desktop_peers.sh: installing ${need[*]}" >&2
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi

WORK=$(mktemp -d /tmp/tilequill-peers-XXXXXX)
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

cc -O2 -Wall -o "$WORK/first_frame" bench/desktop/first_frame.c -lX11

# A display of our own: the first free number from 70 up, black root, no window manager.
DISPLAY_NUMBER=70
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] || [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -br -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done

printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$WORK/asound.conf"
export ALSA_CONFIG_PATH="$WORK/asound.conf" SDL_AUDIODRIVER=dummy

TICK=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU % of one core used by pid over the next N seconds.
cpu_over() {
  local pid=$1 seconds=$2 t0 t1
  t0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(cpu_ticks "$pid")
  awk -v a="$t0" -v b="$t1" -v s="$seconds" -v k="$TICK" 'BEGIN { printf "%.2f", (b - a) * 100 / (s * k) }'
}
window_of() { # name -> window id (visible)
  for _ in $(seq 50); do
    if w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$w" ]; then
      echo "$w"
      return
    fi
    sleep 0.1
  done
}

# What the player does: on the first screen, whatever starts a game (Tilequill's Play opens
# the player's next level); then for PLAY_SECONDS,
# every 100 ms a drag across a random spot of the board (and arrow keys where the game is
# played with keys).
start_game() {
  local name=$1 X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(window_of "$2")")"
  case $name in
  gweled) xdotool mousemove $((X + 50)) $((Y + 178)) click 1 ;; # "Normal"
  gemdropx) xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key space ;;
  tilequill) xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 44 / 100)) click 1 ;; # the menu's Play
  *) xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) ;;
  esac
}
play() {
  local name=$1 X Y WIDTH HEIGHT SCREEN WINDOW end x y
  eval "$(xdotool getwindowgeometry --shell "$(window_of "$2")")"
  end=$((SECONDS + PLAY_SECONDS))
  while [ $SECONDS -lt $end ]; do
    x=$((X + WIDTH / 8 + RANDOM % (WIDTH * 3 / 4)))
    y=$((Y + HEIGHT / 6 + RANDOM % (HEIGHT * 7 / 12)))
    if [ "$name" = gemdropx ]; then
      xdotool key Left key Up key Right key Up
    else
      xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + WIDTH / 10)) "$y" mouseup 1
    fi
    sleep 0.1
  done
}

# One run of one program: first picture, idle, play, level open; one line of figures.
run_one() {
  local name=$1 title=$2
  shift 2
  local home="$WORK/home-$name" out pid first idle playcpu level rss threads levelrss
  rm -rf "$home" && mkdir -p "$home"
  out=$(HOME="$home" XDG_DATA_HOME="$home/data" "$WORK/first_frame" "$@" 2>/dev/null) || {
    echo "desktop_peers.sh: $name showed nothing: $out" >&2
    kill "${out#* }" 2>/dev/null || true
    return 1
  }
  first=${out% *}
  pid=${out#* }
  sleep "$SETTLE_SECONDS" # past the opening: a logo, a menu's entrance
  idle=$(cpu_over "$pid" "$IDLE_SECONDS")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
  start_game "$name" "$title"
  sleep 2
  local t0 t1
  t0=$(cpu_ticks "$pid")
  play "$name" "$title"
  t1=$(cpu_ticks "$pid")
  playcpu=$(awk -v a="$t0" -v b="$t1" -v s="$PLAY_SECONDS" -v k="$TICK" 'BEGIN { printf "%.2f", (b - a) * 100 / (s * k) }')
  sleep 3
  level=$(cpu_over "$pid" "$IDLE_SECONDS")
  levelrss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  # Gone, window and all, before the next run looks for a first picture.
  for _ in $(seq 100); do
    [ -e "/proc/$pid" ] || break
    sleep 0.05
  done
  sleep 0.5
  echo "$first $idle $level $playcpu $rss $threads $levelrss"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A FIG
for name in tilequill gweled gemdropx; do
  : >"$WORK/$name.txt"
  for run in $(seq "$RUNS"); do
    case $name in
    tilequill) line=$(run_one tilequill Tilequill "$GAME" --data-dir "$WORK/home-tilequill/save") ;;
    gweled) line=$(run_one gweled Gweled /usr/games/gweled) ;;
    gemdropx) line=$(run_one gemdropx "Gem Drop" /usr/games/gemdropx) ;;
    esac
    echo "$line" >>"$WORK/$name.txt"
    echo "desktop_peers.sh: $name run $run (first ms, idle %, level %, play %, KB, threads, KB in the level): $line" >&2
  done
  for col in 1 2 3 4 5 6 7; do
    FIG[$name,$col]=$(awk -v c="$col" '{print $c}' "$WORK/$name.txt" | median)
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
row() { # label column unit
  local t=${FIG[tilequill,$2]} g=${FIG[gweled,$2]} d=${FIG[gemdropx,$2]}
  printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$t$3" "$g$3" "$d$3" "$(ratio "$t" "$g")" "$(ratio "$t" "$d")"
}
cpu=$(awk -F: '/model name/ {print $2; exit}' /proc/cpuinfo | sed 's/^ *//')
echo
echo "Medians of $RUNS runs on $(nproc) x $cpu, Xvfb 1280x1024, $(date +%Y-%m-%d):"
echo
echo "| figure | Tilequill | gweled | gemdropx | Tilequill / gweled | Tilequill / gemdropx |"
echo "|---|---|---|---|---|---|"
row "exec to first non-black frame (ms)" 1 ""
row "CPU, first screen idle (% of one core)" 2 ""
row "CPU, playing (% of one core)" 4 ""
row "CPU, level open after playing, no input (% of one core)" 3 ""
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
memory_row() { # label column
  local t=${FIG[tilequill,$2]} g=${FIG[gweled,$2]} d=${FIG[gemdropx,$2]}
  printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$(megabytes "$t")" "$(megabytes "$g")" "$(megabytes "$d")" \
    "$(ratio "$t" "$g")" "$(ratio "$t" "$d")"
}
memory_row "resident memory, first screen (MB)" 5
memory_row "resident memory, level open (MB)" 7
row "threads" 6 ""
