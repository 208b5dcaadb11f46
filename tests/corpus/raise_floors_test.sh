#!/usr/bin/env bash
# raise_floors_test.sh CORPUS_REPORT XM_GENERATE: --raise-floors raises a floor below what a song
# measures, keeps one above it, and keeps the floors of songs not measured.
set -eu
report=$1 generate=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$generate" "$dir"
cat >"$dir/floors.txt" <<FLOORS
flow 0.100 0.100 0.100 0.100
samples 1.000 1.000 1.000 1.000
elsewhere 0.500 0.600 0.700 0.800
FLOORS
# flow rises above its floors; samples stays below 1 and fails; elsewhere is not measured.
if "$report" --seconds 4 --floors "$dir/floors.txt" --raise-floors "$dir/raised.txt" \
  "$dir/flow.xm" "$dir/samples.xm" >"$dir/out.txt" 2>&1; then
  echo "corpus_report passed below a floor and with a song missing" >&2
  exit 1
fi
grep -q "^samples 1.000 1.000 1.000 1.000$" "$dir/raised.txt"
grep -q "^elsewhere 0.500 0.600 0.700 0.800$" "$dir/raised.txt"
read -r _ spectrogram envelope aligned alignedEnvelope < <(grep "^flow " "$dir/raised.txt")
for f in "$spectrogram" "$envelope" "$aligned" "$alignedEnvelope"; do
  awk -v f="$f" 'BEGIN { exit !(f > 0.5 && f <= 1) }' || {
    echo "flow's floor $f was not raised to its figure" >&2
    exit 1
  }
done
[ "$(grep -vc '^#' "$dir/raised.txt")" -eq 3 ]
