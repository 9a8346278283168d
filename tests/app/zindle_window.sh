#!/usr/bin/env bash
# The real window once: the real executable on a virtual X display, driven by real mouse
# and key events as a player gives them. A first launch goes into the tutorial round; the
# test clicks the four tutorial letters by their places on the screen (the tutorial deals
# P L Y A), drags across the next letters, presses Escape, then stops the game as the
# desktop does (SIGTERM: pause, save, quit) and checks the save file holds the finished
# tutorial.
set -euo pipefail
zindle=${1:?usage: zindle_window.sh PATH_TO_ZINDLE}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup"; exit 1; }
done
work=$(mktemp -d)
display=":$((100 + RANDOM % 400))"
game=""
xvfb=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
# A real window loads the display and D-Bus client libraries, whose own start-up
# allocations the leak checker reports at exit; every other test checks ours for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

data="$work/data"
"$zindle" --offline --data-dir "$data" >"$work/game.log" 2>&1 &
game=$!
win=""
# A sanitised build on a loaded machine can take a while to open its window.
for _ in $(seq 400); do
  win=$(xdotool search --name '^Zindle$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window appeared"; cat "$work/game.log"; exit 1; }

# Offline, the start-up waits its three seconds for the backend; then the round's intro
# runs (a busy machine draws fewer frames, so allow for it).
for _ in $(seq 300); do
  grep -q "NUF NOT Complete" "$data/zindle.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "NUF NOT Complete" "$data/zindle.log" || { echo "the start-up did not finish"; cat "$work/game.log"; exit 1; }
sleep 3
click() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.12
  xdotool mouseup 1
  sleep 0.35
}
# The tiles sit at x 87, 209, 331, 453 and y 630 in the 540 x 960 window.
click 87 630   # P
click 209 630  # L
click 453 630  # A
click 331 630  # Y
# Spelling the tutorial word stores the finished tutorial at once.
for _ in $(seq 100); do
  grep -a -q "NUFComplete" "$data/Shared.storage" 2>/dev/null && break
  sleep 0.1
done
sleep 1
# One drag across all four tiles of the next set.
xdotool mousemove --window "$win" 87 630 mousedown 1
for x in 120 160 209 250 290 331 380 420 453; do
  sleep 0.05
  xdotool mousemove --window "$win" "$x" 630
done
sleep 0.1
xdotool mouseup 1
sleep 0.8
xdotool key --window "$win" Escape
sleep 0.5
kill -0 "$game" || { echo "the game stopped by itself"; cat "$work/game.log"; exit 1; }

kill -TERM "$game"
rc=0
wait "$game" || rc=$?
game=""
[ "$rc" -eq 0 ] || { echo "the game exited with $rc"; cat "$work/game.log"; exit 1; }
[ -s "$data/Shared.storage" ] || { echo "no save file"; exit 1; }
grep -a -q "NUFComplete" "$data/Shared.storage" || {
  echo "the tutorial word did not reach the save file"
  tail -30 "$data/zindle.log" 2>/dev/null || true
  exit 1
}
echo "zindle_window: 1 passed, 0 failed"
