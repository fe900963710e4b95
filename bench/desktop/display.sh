# What the desktop benchmarks share (sourced by bench/desktop_peers.sh and
# bench/idle_screens.sh, with BENCH_NAME set): the tools installed when missing (Xvfb,
# xdotool, taskset, cc and the X11 headers for the probes, and any packages named in
# BENCH_PACKAGES as "program:package"), a scratch folder $WORK removed at the end, a virtual
# display of our own (1280x1024, black root, no window manager) as $DISPLAY, the probes built
# as $WORK/first_frame and $WORK/swap_latency, the same silent sound device that keeps real
# time for every program, and helpers to measure a running process.

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v taskset >/dev/null || need+=(util-linux)
command -v cc >/dev/null || need+=(gcc)
[ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
[ -f /usr/include/X11/extensions/XTest.h ] || need+=(libxtst-dev)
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
cc -O2 -Wall -o "$WORK/swap_latency" bench/desktop/swap_latency.c -lX11 -lXtst

# A display of our own, black root, no window manager. The X server itself takes the first
# free number (-displayfd), so two runs on one machine never pick the same one.
# The display gets a core of its own, the probes that watch it another, and the programs
# measured two more (BENCH_DISPLAY_CPU, BENCH_PROBE_CPU, BENCH_PROGRAM_CPUS; by default the
# machine's last four cores), so a busy machine's other work, the display's drawing and the
# probes' polling do not share the programs' cores.
CPU_COUNT=$(nproc)
if [ "$CPU_COUNT" -ge 4 ]; then
  BENCH_DISPLAY_CPU=${BENCH_DISPLAY_CPU:-$((CPU_COUNT - 1))}
  BENCH_PROBE_CPU=${BENCH_PROBE_CPU:-$((CPU_COUNT - 2))}
  BENCH_PROGRAM_CPUS=${BENCH_PROGRAM_CPUS:-$((CPU_COUNT - 4)),$((CPU_COUNT - 3))}
else
  BENCH_DISPLAY_CPU=${BENCH_DISPLAY_CPU:-0-$((CPU_COUNT - 1))}
  BENCH_PROBE_CPU=${BENCH_PROBE_CPU:-0-$((CPU_COUNT - 1))}
  BENCH_PROGRAM_CPUS=${BENCH_PROGRAM_CPUS:-0-$((CPU_COUNT - 1))}
fi
taskset -c "$BENCH_DISPLAY_CPU" Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp \
  3>"$WORK/display-number" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
  [ -s "$WORK/display-number" ] && break
  sleep 0.05
done
DISPLAY_NUMBER=$(head -1 "$WORK/display-number")
if [ -z "$DISPLAY_NUMBER" ]; then
  echo "$BENCH_NAME: the virtual display did not start: $(tail -3 "$WORK/xvfb.log")" >&2
  exit 1
fi
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done
# The probes on their own core; the first-picture probe pins the program it starts to the
# programs' cores (a program started otherwise: taskset -c "$BENCH_PROGRAM_CPUS" ...).
first_frame() { taskset -c "$BENCH_PROBE_CPU" "$WORK/first_frame" --cpus "$BENCH_PROGRAM_CPUS" "$@"; }
swap_latency() { taskset -c "$BENCH_PROBE_CPU" "$WORK/swap_latency" "$@"; }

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
median() { sort -g | awk '{ v[NR] = $1 } END { if (!NR) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# VmRSS (KB), proportional set size (KB: shared pages divided among their users) and thread
# count of a running process.
rss_of() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
pss_of() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup"; }
threads_of() { awk '/^Threads/ {print $2}' "/proc/$1/status"; }
# Ends a program started for a run and waits until it is gone, window and all; one that
# does not end on SIGTERM within 2 s (gemdropx stays) is killed, so
# its window cannot pass for the next program's first picture.
stop_program() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 40); do
    [ -e "/proc/$1" ] || break
    sleep 0.05
  done
  if [ -e "/proc/$1" ]; then
    kill -KILL "$1" 2>/dev/null || true
    for _ in $(seq 40); do
      [ -e "/proc/$1" ] || break
      sleep 0.05
    done
  fi
  sleep 0.5
}
