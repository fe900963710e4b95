# What the desktop benchmarks share (sourced by bench/desktop_peers.sh and
# bench/idle_screens.sh, with BENCH_NAME set): the tools installed when missing (Xvfb,
# xdotool, cc and the X11 headers for the first-picture probe, and any packages named in
# BENCH_PACKAGES as "program:package"), a scratch folder $WORK removed at the end, a virtual
# display of our own (1280x1024, black root, no window manager) as $DISPLAY, the probe built
# as $WORK/first_frame, the same silent sound device that keeps real time for every program,
# and helpers to measure a running process.

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v cc >/dev/null || need+=(gcc)
[ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
for entry in ${BENCH_PACKAGES:-}; do
  [ -x "${entry%%:*}" ] || need+=("${entry#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "$BENCH_NAME: installing ${need[*]}" >&2
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi

WORK=$(mktemp -d "/tmp/tilequill-$BENCH_NAME-XXXXXX")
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

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# VmRSS (KB) and thread count of a running process.
rss_of() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
threads_of() { awk '/^Threads/ {print $2}' "/proc/$1/status"; }
# Ends a program started for a run and waits until it is gone, window and all.
stop_program() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do
    [ -e "/proc/$1" ] || break
    sleep 0.05
  done
  sleep 0.5
}
