#!/usr/bin/env bash
# The real game on a virtual display with a window manager, asked to end while it is busy:
# SIGTERM and SIGINT while the full-screen question is up end it within a second, exit 0, the
# settings file untouched, no window left; then, in play, arrows and Space pressed about 400 times a second,
# and a close (Alt+F4, then SIGTERM in a second run) in the middle of the flood: the game ends
# within a second, exit 0.
#   flood_test.sh GAME
set -euo pipefail
game=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "flood test: $*" >&2
  [ -s "$work/game.log" ] && sed 's/^/game: /' "$work/game.log" >&2
  exit 1
}

poll() {  # poll TRIES COMMAND...: every 0.1 s until COMMAND succeeds
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
poll 100 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
export XDG_DATA_HOME=$work/data SDL_AUDIODRIVER=dummy
settings=$XDG_DATA_HOME/brackleton/settings.txt
mkdir -p "$(dirname "$settings")"
printf 'music 3\neffects 4\nmuted 0\nbest 77\n' >"$settings"
touch -d '2001-01-01' "$settings"
stamp=$(stat -c '%Y %s' "$settings")

game_window=""
find_game_window() {
  local w
  for w in $(xdotool search --name '^Brackleton$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ]; then
      game_window=$w
      return 0
    fi
  done
  return 1
}
question_shown() {
  local w
  w=$(xdotool getactivewindow 2>/dev/null) || return 1
  [ "$(xdotool getwindowname "$w")" = Brackleton ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" != 640 ] || [ "$HEIGHT" != 480 ]
}
start_game() {
  # A script's background job starts with SIGINT ignored, which the game would keep ignoring.
  env --default-signal=INT "$game" 2>"$work/game.log" &
  game_pid=$!
  pids+=("$game_pid")
  poll 150 find_game_window || fail "no game window"
  poll 150 question_shown || fail "no full-screen question"
}
game_has_focus() {
  xdotool windowactivate --sync "$game_window" >/dev/null 2>&1 || true
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$game_window" ]
}
no_window_left() { [ -z "$(xdotool search --name '^Brackleton$' 2>/dev/null)" ]; }
gone() { ! kill -0 "$game_pid" 2>/dev/null; }
# ends_within_a_second WHAT: the game is gone within a second of now, with exit status 0.
ends_within_a_second() {
  local start=$SECONDS status=0
  poll 10 gone || fail "$1: still running a second later"
  wait "$game_pid" || status=$?
  [ "$status" = 0 ] || fail "$1: exit status $status"
}

for signal in ${QUESTION_SIGNALS-TERM INT}; do
  start_game
  sleep 0.5  # the question waits; the signal must not
  kill -s "$signal" "$game_pid"
  ends_within_a_second "SIG$signal at the question"
  poll 10 no_window_left || fail "SIG$signal at the question: the box outlived the game"
  [ "$(stat -c '%Y %s' "$settings")" = "$stamp" ] || fail "SIG$signal at the question changed the settings"
done

flood() {  # arrows and Space, each pressed and released
  while :; do
    xdotool key --delay 2 Left space Right space Up space Down space Left space 2>/dev/null || true
  done
}
for close in alt+F4 TERM; do
  start_game
  xdotool key Escape  # No
  poll 50 game_has_focus || fail "the game window never had the focus"
  # One xdotool at a time manages about 150 presses a second: three side by side, in a process
  # group of their own to pause and end together.
  setsid bash -c "$(declare -f flood); flood & flood & flood & wait" &
  flood_pid=$!
  pids+=("-$flood_pid")
  sleep 3
  if [ "$close" = TERM ]; then
    kill -s TERM "$game_pid"
  else
    # Keys sent by another xdotool at the same moment can break the window manager's Alt+F4
    # chord; a pause of 0.3 s (the xdotool under way finishing) leaves the game's queue as full
    # as before: it takes a message a frame, and the flood has sent thousands.
    kill -STOP -- "-$flood_pid"
    sleep 0.3
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$game_window" ] || fail "the flood lost the focus"
    xdotool key alt+F4
    kill -CONT -- "-$flood_pid"
  fi
  ends_within_a_second "$close in a flood of keys"
  kill -- "-$flood_pid" 2>/dev/null || true
  wait "$flood_pid" 2>/dev/null || true
done
echo "flood test: passed"
