#!/usr/bin/env bash
# The real game on a virtual display, its output through SDL's disk driver: the sound levels
# of the settings file hold from the first frame. Muted, or with the music at 0, the title's
# music is silent from the start; at the top it is heard (so a silent output proves nothing
# else).
#   start_levels_test.sh GAME
set -euo pipefail
game=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

test_name="start levels test"
# fail, poll and start_display
source "$(dirname "$0")/../support/x_session.sh"

start_display
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/brackleton"

# heard SETTINGS: plays the title for two seconds with those settings; true when any sample of
# the output is not zero.
heard() {
  printf '%b' "$1" >"$XDG_DATA_HOME/brackleton/settings.txt"
  rm -f "$work/out.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" timeout -s KILL 60 "$game" --windowed \
    2>"$work/game.log" &
  local pid=$!
  poll 100 test -s "$work/out.raw" || fail "no output written with $1"
  sleep 2
  kill -TERM "$pid"
  wait "$pid" || fail "exit status $? with $1"
  [ "$(stat -c %s "$work/out.raw")" -gt 100000 ] || fail "under a second of output with $1"
  [ -n "$(tr -d '\0' <"$work/out.raw" | head -c 1)" ]
}

heard 'music 10\neffects 10\nmuted 0\n' || fail "the title's music is not heard at the top level"
! heard 'music 10\neffects 10\nmuted 1\n' || fail "muted in the settings, the music is heard"
! heard 'music 0\neffects 10\nmuted 0\n' || fail "music 0 in the settings, the music is heard"
echo "start levels test: silent when muted or at music 0, heard at the top"
