#!/usr/bin/env bash
# With no display the game says so in one line on stderr and exits non-zero, without hanging.
#   no_display_test.sh GAME [SDL_VIDEODRIVER]
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ -n "${2:-}" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$2" timeout -s KILL 30 "$1" 2>"$log" </dev/null
else
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout -s KILL 30 "$1" 2>"$log" </dev/null
fi
status=$?
lines=$(wc -l <"$log")
cat "$log"
[ "$status" != 0 ] && [ "$status" != 137 ] || { echo "exit status $status" >&2; exit 1; }
[ "$lines" = 1 ] || { echo "$lines lines on stderr, not 1" >&2; exit 1; }
grep -q '^brackleton: ' "$log" || { echo "the line does not say who speaks" >&2; exit 1; }
