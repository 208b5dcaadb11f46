#!/usr/bin/env bash
# Prints the CPU seconds the real game spends per wall second while playing, in a window on a
# virtual display (Xvfb with openbox): answers No to the question, starts play with Space, lets
# it run, then closes the window. With "minimised" the window is minimised once play has started,
# and the figure is what the game costs while nobody sees it.
#   tools/pace/cpu_in_play.sh GAME [SECONDS] [minimised]
set -euo pipefail
game=$1
seconds=${2:-10}
minimised=${3:-}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

poll() {  # poll TRIES COMMAND...: every 0.2 s until COMMAND succeeds
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
pids+=($!)
poll 50 test -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

timeout -s KILL $((seconds + 60)) "$game" 2>"$work/game.log" &
timeout_pid=$!
pids+=("$timeout_pid")
poll 50 pgrep -P "$timeout_pid" >/dev/null || { echo "the game did not start" >&2; exit 1; }
game_pid=$(pgrep -P "$timeout_pid")
question() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Brackleton ]; }
poll 100 question || { echo "no full-screen question" >&2; exit 1; }
sleep 0.5
xdotool key Escape
sleep 1
xdotool search --name '^Brackleton$' windowactivate --sync >/dev/null 2>&1 || true
xdotool key space
sleep 1
where="in play"
if [ "$minimised" = minimised ]; then
  xdotool search --name '^Brackleton$' windowminimize >/dev/null 2>&1 || true
  sleep 1
  where="minimised in play"
fi

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
start_game=$(cpu "$game_pid")
start_x=$(cpu "$xvfb_pid")
start_wall=$(date +%s.%N)
sleep "$seconds"
end_game=$(cpu "$game_pid")
end_x=$(cpu "$xvfb_pid")
end_wall=$(date +%s.%N)
awk -v g=$((end_game - start_game)) -v x=$((end_x - start_x)) -v t="$ticks" -v a="$start_wall" \
  -v b="$end_wall" -v w="$where" 'BEGIN {
    printf "%.3f CPU seconds per wall second %s (the game; the X server %.3f)\n",
      g / t / (b - a), w, x / t / (b - a) }'
xdotool key alt+F4
wait "$timeout_pid" 2>/dev/null || true
