#!/usr/bin/env bash
# The real game on a virtual display with a window manager, started as launchers start it:
# --windowed shows the title at once with no question, and a window made wider during play
# keeps the picture's shape, black bars at its sides; --fullscreen fills the screen with no
# question; an unknown option is refused with a usage line.
#   window_test.sh GAME SHOT_TOOL
set -euo pipefail
game=$1
shot=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

test_name="window test"
# fail, poll and start_display
source "$(dirname "$0")/../support/x_session.sh"

status=0
"$game" --windwed >/dev/null 2>"$work/usage.txt" || status=$?
[ "$status" = 2 ] || fail "an unknown option gave exit code $status, not 2"
grep -q '^usage: brackleton \[--windowed | --fullscreen\]$' "$work/usage.txt" ||
  fail "an unknown option was not answered with the usage line: $(cat "$work/usage.txt")"

printf 'frame 0\nshot %s\n' "$work/title.png" >"$work/script.txt"
"$shot" "$work/script.txt" || fail "brackleton-shot could not draw the title"

start_display
export XDG_DATA_HOME=$work/data
export SDL_AUDIODRIVER=dummy

game_window=""
find_game_window() {  # the game's window at the size $1
  local w
  for w in $(xdotool search --name '^Brackleton$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH x $HEIGHT" = "$1" ]; then
      game_window=$w
      return 0
    fi
  done
  return 1
}
windows_named() { xdotool search --name '^Brackleton$' 2>/dev/null | wc -l; }
different_pixels() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
screen_matches() {
  import -window "$game_window" "$work/screen.png" 2>/dev/null || return 1
  local n
  n=$(different_pixels "$work/screen.png" "$1")
  [ -n "$n" ] && [ "$n" -lt 3072 ]
}
# The mean brightness (0..1) of a part of the window: GEOMETRY as ImageMagick takes it.
brightness() { convert "$work/screen.png" -crop "$1" +repage -colorspace Gray -format '%[fx:mean]' info:; }

timeout -s KILL 120 "$game" --windowed 2>"$work/game.log" &
game_pid=$!
poll 100 find_game_window "640 x 480" || fail "no game window with --windowed"
poll 50 screen_matches "$work/title.png" || fail "--windowed does not show the title"
[ "$(windows_named)" = 1 ] || fail "--windowed still asked the question"
xdotool windowactivate --sync "$game_window" 2>/dev/null || true
xdotool key space
sleep 1
# Wider than the picture: 1000 x 480 shows it 640 wide, between two black bars of 180.
xdotool windowsize --sync "$game_window" 1000 480 || true
poll 50 find_game_window "1000 x 480" || fail "the window could not be made wider"
sleep 0.5
import -window "$game_window" "$work/screen.png"
left=$(brightness 170x480+0+0)
right=$(brightness 170x480+830+0)
middle=$(brightness 600x400+200+40)
awk -v l="$left" -v r="$right" -v m="$middle" 'BEGIN { exit !(l < 0.01 && r < 0.01 && m > 0.1) }' ||
  fail "the wider window does not keep the picture's shape (bars $left and $right, middle $middle)"
xdotool key alt+F4
wait "$game_pid" || fail "exit code $? after closing the window"

timeout -s KILL 120 "$game" --fullscreen 2>"$work/game.log" &
game_pid=$!
poll 100 find_game_window "1024 x 768" || fail "--fullscreen did not fill the screen"
[ "$(windows_named)" = 1 ] || fail "--fullscreen still asked the question"
xdotool key Escape
wait "$game_pid" || fail "exit code $? after Escape on the title"
echo "window test: passed"
