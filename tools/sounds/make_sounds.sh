#!/usr/bin/env bash
# Makes the eleven sound-effect clips, assets/sounds/clip01.wav … clip11.wav.
# Re-runnable: sox runs in repeatable mode, so the same recipes give the same bytes.
#   tools/sounds/make_sounds.sh          make the clips and print a check of each
#   tools/sounds/make_sounds.sh --pictures DIR   also draw a spectrogram of each into DIR
# Needs the Debian packages sox and python3 (python3 for the IMA ADPCM encoder and the
# cut-short last blocks, which sox cannot write).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../../assets/sounds
pictures=""
[ "${1:-}" = "--pictures" ] && pictures=$2
python=/usr/bin/python3
wavtool=$here/wavtool.py
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# -R: noise is seeded the same every run; -D: no dither, so silence stays exactly silent.
sx() { sox -R -D -V1 "$@"; }

# part NAME RATE SAMPLES SYNTH-AND-EFFECTS...: one float layer, SAMPLES long at RATE.
part() {
  local name=$1 rate=$2 samples=$3
  shift 3
  sx -r "$rate" -n -c 1 -b 32 -e floating-point "$tmp/$name.wav" synth "${samples}s" "$@"
}

# delay NAME SAMPLES: starts layer NAME later by SAMPLES of silence.
delay() { sx "$tmp/$1.wav" "$tmp/$1.d.wav" pad "${2}s" && mv "$tmp/$1.d.wav" "$tmp/$1.wav"; }

# mix OUT GAIN NAME GAIN NAME...: sums two or more layers with the given linear gains.
mix() {
  local name=$1
  shift
  local inputs=()
  while [ $# -gt 0 ]; do
    inputs+=(-v "$1" "$tmp/$2.wav")
    shift 2
  done
  sx -m "${inputs[@]}" "$tmp/$name.wav"
}

# finish CLIP SAMPLES PEAK_DB ENCODING [DATA_SAMPLES]: cuts layer "cCLIP" to SAMPLES, softens
# both ends against clicks, sets the peak, and writes clipCLIP.wav in ENCODING:
#   u8      unsigned 8-bit PCM
#   ms      Microsoft ADPCM (sox picks 512-byte blocks at 22,050 Hz, 1,024 at 44,100 Hz)
#   ima     IMA ADPCM in 1,024-byte blocks, by our own encoder
# DATA_SAMPLES > SAMPLES leaves silent samples in the data beyond the fact count.
finish() {
  local clip=$1 samples=$2 peak=$3 encoding=$4 data=${5:-$2}
  local file=$out/clip$clip.wav shaped=$tmp/c$clip.shaped.wav
  sx "$tmp/c$clip.wav" "$shaped" pad 0 "${samples}s" trim 0 "${samples}s" \
    fade q 0.0008 "${samples}s" 0.004 gain -n "$peak" pad 0 "$((data - samples))s"
  case $encoding in
    u8) sx "$shaped" -e unsigned-integer -b 8 "$file" ;;
    ms)
      sx "$shaped" -b 16 -e ms-adpcm "$tmp/c$clip.ms.wav"
      "$python" "$wavtool" fit "$tmp/c$clip.ms.wav" "$file" "$samples" "$data"
      ;;
    ima)
      sx "$shaped" -b 16 -e signed-integer -t s16 "$tmp/c$clip.raw" trim 0 "${samples}s"
      "$python" "$wavtool" ima "$tmp/c$clip.raw" "$file" "$(soxi -r "$shaped")" 1024 "$data"
      # sox must decode our blocks to exactly what the encoder meant.
      sx "$file" -t s16 "$tmp/c$clip.sox.raw" trim 0 "${samples}s"
      cmp "$tmp/c$clip.sox.raw" "$file.s16" || { echo "clip$clip: sox decodes differently" >&2; exit 1; }
      rm "$file.s16"
      ;;
  esac
  [ -n "$pictures" ] && sox "$file" -n spectrogram -x 600 -y 257 -t "clip$clip" -o "$pictures/clip$clip.png"
  return 0
}

# 1: pie splat. Soft wet noise with a quick low "thup" under it.
part splat 22050 3924 pinknoise highpass 160 lowpass 1500 lowpass 1500 tremolo 37 60 fade l 0.004 3924s 3700s
part thup 22050 3924 sine 190/58 fade q 0.002 2400s 2300s
mix c01 0.9 splat 0.7 thup
finish 01 3924 -5 ms

# 2: squish (pie and banana). Wetter and shorter: a throbbing noise band and a falling blob.
part squish 22050 3282 pinknoise highpass 250 lowpass 2200 lowpass 1800 tremolo 52 85 fade h 0.012 3282s 2900s
part blob 22050 3282 sine 330/110 tremolo 26 50 fade h 0.006 3282s 3000s
mix c02 0.8 squish 0.6 blob
finish 02 3282 -5 ms

# 3: joystick plastic clack. A hard hollow hit, a bounce and a smaller rattle.
for n in 1 2 3; do
  part tick$n 22050 900 whitenoise bandpass 2600 1400h fade l 0 900s 880s
  part body$n 22050 2200 sine 1180 fade l 0 2200s 2180s
  part knock$n 22050 2200 sine 460/380 fade l 0 2200s 2150s
  mix hit$n 0.9 tick$n 0.5 body$n 0.6 knock$n
done
delay hit2 2050
delay hit3 3650
mix c03 1.0 hit1 0.45 hit2 0.22 hit3
finish 03 9686 -3 ms

# 4: short dull plastic tap (joystick and banana).
part tap 44100 2155 sine 520/210 fade l 0.0006 2155s 2100s
part tapnoise 44100 2155 pinknoise lowpass 3200 fade l 0 900s 880s
mix c04 0.8 tap 0.5 tapnoise
finish 04 2155 -4 u8

# 5: ring clink. Inharmonic metal partials, the high ones dying first, a slow beat in the
# lowest pair, and a bright strike.
part m1 44100 21797 sine 2210 fade l 0 21797s 21700s
part m2 44100 21797 sine 2216 fade l 0 21797s 21700s
part m3 44100 15400 sine 3420 fade l 0 15400s 15300s
part m4 44100 9700 sine 5630 fade l 0 9700s 9600s
part m5 44100 5300 sine 8140 fade l 0 5300s 5250s
part strike 44100 700 whitenoise highpass 3500 fade l 0 700s 690s
mix c05 0.32 m1 0.32 m2 0.45 m3 0.3 m4 0.2 m5 0.5 strike
finish 05 21797 -4 ima 21803

# 6: short ring tink.
part t1 44100 2470 sine 3130 fade l 0 2470s 2440s
part t2 44100 1800 sine 4790 fade l 0 1800s 1780s
part t3 44100 1100 sine 7420 fade l 0 1100s 1090s
part tstrike 44100 400 whitenoise highpass 4000 fade l 0 400s 395s
mix c06 0.55 t1 0.35 t2 0.2 t3 0.4 tstrike
finish 06 2470 -5 u8

# 7: bottle glassy knock. A low hollow body note, glass partials above it, a dull knock.
part g1 22050 5770 sine 620 fade l 0 5770s 5700s
part g2 22050 4300 sine 1710 fade l 0 4300s 4250s
part g3 22050 2600 sine 3260 fade l 0 2600s 2580s
part g4 22050 1500 sine 5030 fade l 0 1500s 1490s
part gknock 22050 600 pinknoise lowpass 1400 fade l 0 600s 590s
mix c07 0.5 g1 0.35 g2 0.25 g3 0.15 g4 0.6 gknock
finish 07 5770 -3 ms

# 8: short glass tick. The data runs on in silence past the fact count.
part h1 44100 3162 sine 1930 fade l 0 3162s 3100s
part h2 44100 2200 sine 4460 fade l 0 2200s 2180s
part h3 44100 1200 sine 7010 fade l 0 1200s 1190s
part htick 44100 500 whitenoise highpass 2500 fade l 0 500s 495s
mix c08 0.5 h1 0.3 h2 0.15 h3 0.45 htick
finish 08 3162 -4 ms 3312

# 9: throw whoosh. Two noise bands swelling and fading one after the other, so the air
# seems to rise in pitch as it passes.
part air1 44100 6058 pinknoise bandpass 700 600h fade h 0.050 6058s 0.085
part air2 44100 6058 pinknoise bandpass 1900 1400h fade h 0.085 6058s 0.050
mix c09 0.8 air1 0.6 air2
finish 09 6058 -5 ms

# 10: enemy touches the figure. A body thud with a short falling "oof" above it.
part thud 22050 3498 sine 120/44 fade q 0.003 3498s 3300s
part oof 22050 3498 sawtooth 175/105 lowpass 900 lowpass 700 fade h 0.012 3498s 2800s
part tnoise 22050 800 brownnoise lowpass 600 fade l 0.001 800s 760s
mix c10 0.9 thud 0.7 oof 0.5 tnoise
finish 10 3498 -3 ms

# 11: enemy destroyed. A bright burst over a falling tone and a low thump.
part burst 44100 5186 whitenoise lowpass 7000 fade l 0 5186s 5100s
part fall 44100 5186 square 1320/330 lowpass 5000 fade h 0.001 5186s 5000s
part boom 44100 5186 sine 150/50 fade q 0.002 5186s 4800s
mix c11 0.55 burst 0.3 fall 0.7 boom
finish 11 5186 -2 ms

for f in "$out"/clip*.wav; do
  printf '%s  ' "$(basename "$f")"
  "$python" "$wavtool" info "$f"
  sox "$f" -n stat 2>&1 | awk '/Samples read|Maximum amplitude|Minimum amplitude/ {printf "    %s\n", $0}'
done
