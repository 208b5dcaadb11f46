#!/usr/bin/env bash
# The real game on a virtual display with a window manager: a damaged settings line is said in
# one line and played past; answer No to the question, see the title, start play with Space, go
# back with Escape and resume; the sound keys and mute change the settings file, F11 and
# Alt+Enter switch to full screen and back; wait in the bottom left corner until the last life
# is lost, see the game-over picture, start a new game with Space, go back to the title, close
# the window, expect exit code 0 and the best score in the settings file.
#   smoke_test.sh GAME SHOT_TOOL GAME_OVER_PNG
set -euo pipefail
game=$1
shot=$2
game_over=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "smoke test: $*" >&2
  [ -s "$work/game.log" ] && sed 's/^/game: /' "$work/game.log" >&2
  exit 1
}

# poll TRIES COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# The title frame as the game draws it, to compare the window with.
printf 'frame 0\nshot %s\n' "$work/title.png" >"$work/script.txt"
"$shot" "$work/script.txt" || fail "brackleton-shot could not draw the title"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
poll 50 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
poll 50 xdotool getactivewindow >/dev/null 2>&1 || true

# A settings folder of the test's own, with a damaged file in it.
export XDG_DATA_HOME=$work/data
settings=$XDG_DATA_HOME/brackleton/settings.txt
mkdir -p "$(dirname "$settings")"
printf 'music 99\n' >"$settings"

timeout -s KILL 240 "$game" 2>"$work/game.log" &
game_pid=$!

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
# The question box has the focus and is not the game window.
question_shown() {
  local w
  w=$(xdotool getactivewindow 2>/dev/null) || return 1
  [ "$(xdotool getwindowname "$w")" = Brackleton ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" != 640 ] || [ "$HEIGHT" != 480 ]
}
poll 100 find_game_window || fail "no game window"
poll 100 question_shown || fail "no full-screen question"
xdotool key Escape  # No

# different_pixels A B: how many pixels differ by more than a little.
different_pixels() {
  compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true
}
screen_matches() {  # the window shows the picture $1 (within 1% of its pixels)
  import -window "$game_window" "$work/screen.png" 2>/dev/null || return 1
  local n
  n=$(different_pixels "$work/screen.png" "$1")
  [ -n "$n" ] && [ "$n" -lt 3072 ]
}
screen_differs() {  # more than a tenth of the window differs from $1
  import -window "$game_window" "$work/screen.png" 2>/dev/null || return 1
  local n
  n=$(different_pixels "$work/screen.png" "$1")
  [ -n "$n" ] && [ "$n" -gt 30720 ]
}

poll 50 screen_matches "$work/title.png" || fail "the title is not shown"
xdotool windowactivate --sync "$game_window" 2>/dev/null || true
xdotool key space
poll 50 screen_differs "$work/title.png" || fail "Space did not start play"
xdotool key Escape
poll 50 screen_matches "$work/title.png" || fail "Escape did not bring the title back"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended on Escape during play"
[ "$(grep -c 'settings file .*, line 1: .*; that line ignored' "$work/game.log")" = 1 ] ||
  fail "the damaged settings file was not said in one line"
xdotool key space
poll 50 screen_differs "$work/title.png" || fail "Space did not resume play"

# The sound keys by their places: music down twice, mute and unmute, both up on the keypad.
settings_are() { [ "$(tr '\n' ' ' <"$settings" 2>/dev/null)" = "$1" ]; }
xdotool key minus minus
poll 50 settings_are "music 8 effects 10 muted 0 best 0 " || fail "the music keys did not save"
xdotool key m
poll 50 settings_are "music 8 effects 10 muted 1 best 0 " || fail "M did not mute"
xdotool key bracketleft
poll 50 settings_are "music 8 effects 9 muted 0 best 0 " || fail "the effects key did not unmute"
xdotool key KP_Add
poll 50 settings_are "music 9 effects 10 muted 0 best 0 " || fail "the keypad did not raise both"
# Full screen and back, by F11 and by Alt+Enter.
window_size_is() {
  eval "$(xdotool getwindowgeometry --shell "$game_window")"
  [ "$WIDTH $HEIGHT" = "$1" ]
}
for keys in F11 alt+Return; do
  xdotool key "$keys"
  poll 50 window_size_is "1024 768" || fail "$keys did not go full screen"
  xdotool key "$keys"
  poll 50 window_size_is "640 480" || fail "$keys did not come back to the window"
done
# Into the corner where the boots, lassos and faces pass; about half a minute of real time.
xdotool keydown Down keydown Left
sleep 1
xdotool keyup Down keyup Left
poll 900 screen_matches "$game_over" || fail "no game-over picture after three minutes of play"
xdotool key space
poll 50 screen_differs "$game_over" || fail "Space did not start a new game"
xdotool key Escape
poll 50 screen_matches "$work/title.png" || fail "Escape did not leave the new game"
xdotool key alt+F4
status=0
wait "$game_pid" || status=$?
[ "$status" = 0 ] || fail "exit code $status after closing the window"
grep -qx 'music 9' "$settings" && grep -qx 'best [0-9]*' "$settings" ||
  fail "the settings file does not hold the levels and the best score: $(cat "$settings")"
echo "smoke test: passed"
