#!/usr/bin/env bash
# The game in a real window: a virtual X display (Xvfb) with a small window manager (openbox),
# driven with xdotool as a player would. A window opens; the first lesson's swap is made with
# the mouse; F11 goes to full screen and back; focus taken by another window pauses and
# saves the game (the output and the log say so) and coming back resumes it; the keyboard
# plays the next lesson's move; closing the window saves and quits with exit code 0.
# Skips (exit 77, named in the output) when a tool is missing; every wait is bounded.
# Usage: window_test.sh PROGRAM APP_ID
set -uo pipefail
program=$1
appid=$2
skip() {
  echo "window_test: SKIPPED: $*"
  exit 77
}
for tool in Xvfb openbox xdotool xmessage; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh installs it)"
done

scratch=$(mktemp -d /tmp/tilequill-window-XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
[ -n "${TQ_KEEP:-}" ] && trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; echo "kept $scratch"' EXIT
fail() {
  echo "window_test: $*" >&2
  echo "--- the game's output:" >&2
  cat "$scratch/out.log" >&2 2>/dev/null
  exit 1
}
# wait_for SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for ((n = 0; n < tries; n++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
logged() { grep -qF -- "$1" "$scratch/out.log"; }
count() { cat "$scratch/data/"kv_log_*.txt 2>/dev/null | grep -cF -- "$1"; }
at_least() { [ "$(count "$2")" -ge "$1" ]; } # at_least N TEXT: the log holds TEXT N times
size_is() { [ "$(geometry)" = "$1" ]; }

# A free display of its own (-displayfd), so parallel runs never meet.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$scratch/display" || skip "Xvfb did not start: $(tail -2 "$scratch/xvfb.log")"
export DISPLAY=":$(head -1 "$scratch/display")"
openbox --startup "touch $scratch/wm-ready" >"$scratch/wm.log" 2>&1 &
pids+=($!)
wait_for 10 test -f "$scratch/wm-ready" || fail "openbox did not start"

export SDL_AUDIODRIVER=dummy TILEQUILL_LOG=info
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" # the X and GL drivers' own allocations
# --tutorial: straight onto the game screen's first lessons (a plain start opens the logo and
# the main menu first).
"$program" --tutorial --window 1000x600 --data-dir "$scratch/data" >"$scratch/out.log" 2>&1 &
game=$!
pids+=("$game")
win=$(timeout 20 xdotool search --sync --classname "$appid" | head -1)
[ -n "$win" ] || fail "no window of class $appid opened"
geometry() { xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}'; }
[ "$(geometry)" = "1000x600" ] || fail "the window is $(geometry), not 1000x600"
xdotool windowactivate --sync "$win" || fail "the window cannot be activated"

# The mouse, through the bars: the 1000 by 600 window shows the 3:4 picture as a 450 by 600
# box 275 points from the left. The first lesson swaps tile (1,3) up onto (1,2); cell centres
# in design units are (48 + 84 column, 134 + 84 row), scaled by 450 / 768 in the box.
at() { awk -v c="$1" -v r="$2" 'BEGIN { k = 450 / 768; printf "%d %d", 275 + (48 + 84 * c) * k + 0.5, (134 + 84 * r) * k + 0.5 }'; }
read -r ax ay <<<"$(at 1 3)"
read -r bx by <<<"$(at 1 2)"
# On a slow machine the lesson may not be up yet: a refused swap changes nothing, so try again.
for attempt in 1 2 3; do
  xdotool mousemove --window "$win" "$ax" "$ay" mousedown 1 sleep 0.1 \
    mousemove --window "$win" "$ax" $(((ay + by) / 2)) sleep 0.1 mousemove --window "$win" "$bx" "$by" sleep 0.1 mouseup 1
  wait_for 4 at_least 1 'move: (1,3) with (1,2)' && break
done
at_least 1 'move: (1,3) with (1,2)' || fail "the mouse swap was not made"

# F11: full screen, the picture boxed in the whole screen, and back.
xdotool key --window "$win" F11
wait_for 10 size_is 1280x1024 || fail "F11 did not go full screen ($(geometry))"
sleep 0.5
xdotool key --window "$win" F11
wait_for 10 size_is 1000x600 || fail "F11 did not come back from full screen ($(geometry))"

# Focus taken by another window: paused and saved; back: resumed.
xmessage -geometry +10+10 "elsewhere" &
pids+=($!)
other=$(timeout 10 xdotool search --sync --class Xmessage | head -1)
[ -n "$other" ] || fail "the other window did not open"
xdotool windowactivate --sync "$other"
wait_for 10 logged "paused, sound off (the window lost focus)" || fail "losing focus did not pause the game"
wait_for 10 logged "game saved to $scratch/data/tquill1.dat" || fail "losing focus did not save the game"
[ -s "$scratch/data/tquill1.dat" ] || fail "no saved game in the data folder"
[ "$(count 'paused, sound off')" -ge 1 ] && [ "$(count 'game saved to')" -ge 1 ] ||
  fail "the log file does not show the pause and the save"
xdotool windowactivate --sync "$win"
wait_for 10 logged "resumed" || fail "coming back did not resume the game"

# The keyboard: the cursor goes to the next lesson's tile; Return picks it and the one arrow
# the lesson accepts swaps it (the others are refused and change nothing).
# Until the lesson is up a pick is refused and the four arrows bring the cursor back to where
# it was, so an attempt that comes too early changes nothing and is made again.
xdotool key --window "$win" Left # the first key only shows the cursor
for attempt in 1 2 3 4; do
  sleep 1.5 # the first swap's cascade ends and the next lesson opens
  xdotool key --window "$win" Return
  for arrow in Up Right Down Left; do
    sleep 0.2
    xdotool key --window "$win" "$arrow"
    wait_for 1 at_least 2 'move: ' && break 2
  done
done
at_least 2 'move: ' || fail "the keyboard made no move"

# Closing the window saves and quits.
xdotool key --window "$win" alt+F4
for ((n = 0; n < 100 && $(kill -0 "$game" 2>/dev/null && echo 1 || echo 0); n++)); do sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "the game did not quit when its window was closed"
wait "$game"
code=$?
[ "$code" -eq 0 ] || fail "the game quit with exit code $code"
echo "window_test: ok: $(count 'move: ') moves (mouse and keyboard), full screen and back, pause, save, resume"
