#!/usr/bin/env bash
# Plays the real game in a window on a virtual display (Xvfb with openbox) with SDL's disk
# audio driver, throwing every quarter second while walking up and down, and counts the
# samples of the output at full scale (32767 or -32768): how often the sound effects clip over
# the music. Prints the peak (and in dBFS), the full-scale samples, the bursts they come in and
# the seconds they fall in, and the longest run of equal samples within 1 dB of the peak (a
# limiter that holds the wave flat against its ceiling). The settings folder is a fresh one, so the default levels are measured.
#   tools/sounds/clipping_in_play.sh GAME [SECONDS] [OUT.raw]
set -euo pipefail
game=$1
seconds=${2:-23}
work=$(mktemp -d)
out=${3:-$work/output.raw}
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

poll() { # poll TRIES COMMAND...: every 0.2 s until COMMAND succeeds
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
poll 50 test -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

XDG_DATA_HOME=$work/data SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out \
  timeout -s KILL $((seconds + 60)) "$game" 2>"$work/game.log" &
game_pid=$!
pids+=("$game_pid")
question() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Brackleton ]; }
poll 100 question || { echo "no full-screen question" >&2; exit 1; }
sleep 0.5
xdotool key Escape
sleep 1
xdotool search --name '^Brackleton$' windowactivate --sync >/dev/null 2>&1 || true
xdotool key space
sleep 1
# A throw every quarter second; every two seconds the figure turns between up and down, so
# items fly at the enemies coming in at different heights.
for ((i = 0; i < seconds * 4; i++)); do
  case $((i % 16)) in
    0) xdotool keyup Down keydown Up ;;
    8) xdotool keyup Up keydown Down ;;
  esac
  xdotool key space
  sleep 0.25
done
xdotool keyup Up keyup Down
xdotool key Escape
sleep 0.3
xdotool key Escape
wait "$game_pid" || true

python3 - "$out" <<'EOF'
import array, math, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
if sys.byteorder != "little":
    samples.byteswap()
rate = 44100
full = [i for i, s in enumerate(samples) if s in (32767, -32768)]
peak = max((abs(s) for s in samples), default=0)
bursts = []
for i in full:
    frame = i // 2
    if bursts and frame - bursts[-1][1] <= 64:
        bursts[-1][1] = frame
        bursts[-1][2] += 1
    else:
        bursts.append([frame, frame, 1])
seconds = sorted({b[0] // rate for b in bursts})
print(f"{len(samples) // 2 / rate:.1f} s captured; peak {peak} "
      f"({20 * math.log10(max(peak, 1) / 32768):.2f} dBFS); {len(full)} samples at full scale")
# A flat top: one channel holding one value, within 1 dB of the peak, frame after frame.
near = peak / 10 ** (1 / 20)
longest, where = 0, 0
for channel in (0, 1):
    run = 0
    for i in range(channel, len(samples), 2):
        if abs(samples[i]) >= near and i >= 2 and samples[i] == samples[i - 2]:
            run += 1
            if run + 1 > longest:
                longest, where = run + 1, i // 2
        else:
            run = 0
print(f"longest run of equal samples within 1 dB of the peak: {longest} frames"
      + (f" (ending at {where / rate:.2f} s)" if longest else ""))
if bursts:
    sizes = [b[2] for b in bursts]
    print(f"{len(bursts)} bursts of {min(sizes)} to {max(sizes)} samples, in seconds {seconds}")
EOF
