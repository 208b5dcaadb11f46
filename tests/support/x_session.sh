# Sourced by the tests of the real window and the packages: a virtual display with a window manager, and ways to find,
# drive and capture the game's window on it. The caller sets `work` (a scratch folder) and
# `pids` (an array whose processes its EXIT trap ends).

fail() {
  echo "$test_name: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && sed "s/^/$(basename "$log" .log): /" "$log" | tail -40 >&2
  done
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

start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  poll 50 test -s "$work/display" || fail "Xvfb did not start"
  display_number=$(head -n 1 "$work/display")
  export DISPLAY=":$display_number"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  poll 50 xdotool getactivewindow >/dev/null 2>&1 || true
}

game_window=""
# The 640 x 480 window called Brackleton.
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

# different_pixels A B: how many pixels differ by more than a little.
different_pixels() {
  compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true
}

# The window shows the picture $1: within 1% of its pixels.
screen_matches() {
  import -window "$game_window" "$work/screen.png" 2>/dev/null || return 1
  local n
  n=$(different_pixels "$work/screen.png" "$1")
  [ -n "$n" ] && [ "$n" -lt 3072 ]
}

# More than a tenth of the window differs from $1.
screen_differs() {
  import -window "$game_window" "$work/screen.png" 2>/dev/null || return 1
  local n
  n=$(different_pixels "$work/screen.png" "$1")
  [ -n "$n" ] && [ "$n" -gt 30720 ]
}

# press KEY: gives the game window the focus, then the key.
press() {
  xdotool windowactivate --sync "$game_window" 2>/dev/null || true
  xdotool key "$1"
}
