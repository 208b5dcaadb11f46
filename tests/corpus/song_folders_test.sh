#!/usr/bin/env bash
# song_folders_test.sh CORPUS_REPORT XM_GENERATE: with --dir, the songs listed in the floors are
# found in any folder under any format's extension (the format from the bytes), a missing one
# fails, and the folders' other songs are measured without failing, their floors recorded by
# --raise-floors when they play and left out when mxm import cannot read them.
set -eu
report=$1 generate=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/generated"
"$generate" "$dir/generated" >/dev/null
mkdir "$dir/xm" "$dir/mod"
cp "$dir/generated/flow.xm" "$dir/xm/flow.xm"
cp "$dir/generated/samples.xm" "$dir/mod/samples.mod"  # an XM named as a MOD
cp "$dir/generated/envelopes.xm" "$dir/xm/envelopes.xm"
{ printf 'IMPM'; head -c 400 /dev/zero; } >"$dir/mod/refused.mod"
cat >"$dir/floors.txt" <<FLOORS
flow 0.100 0.100 0.100 0.100
samples 0.100 0.100 0.100 0.100
FLOORS
run() {
  "$report" --seconds 4 --floors "$dir/floors.txt" --dir "$dir/xm" --dir "$dir/mod" \
    --raise-floors "$dir/raised.txt" >"$dir/out.txt" 2>"$dir/err.txt"
}
fail() {
  echo "$1" >&2
  cat "$dir/out.txt" "$dir/err.txt" >&2
  exit 1
}
run || fail "corpus_report failed on songs without a floor"
grep -q "^flow " "$dir/out.txt" && grep -q "^samples " "$dir/out.txt" || fail "a song with a floor was not measured"
grep -q "^envelopes " "$dir/out.txt" || fail "a song without a floor was not measured"
grep -q "^refused: cannot import: an Impulse Tracker module" "$dir/err.txt" || fail "the refused song's reason is missing"
grep -q "^2 songs have no floor yet, not checked: envelopes refused$" "$dir/out.txt" || fail "the songs without a floor are not listed"
for song in flow samples envelopes; do
  read -r _ spectrogram _ < <(grep "^$song " "$dir/raised.txt") || fail "no floor recorded for $song"
  awk -v f="$spectrogram" 'BEGIN { exit !(f > 0.5 && f <= 1) }' || fail "$song's floor $spectrogram is not its figure"
done
! grep -q "^refused " "$dir/raised.txt" || fail "a floor was recorded for a song that cannot be imported"
# A song listed and missing fails.
echo "gone 0.500 0.500 0.500 0.500" >>"$dir/floors.txt"
! run || fail "corpus_report passed with a song missing"
grep -q "^gone: has a floor but was not measured" "$dir/err.txt" || fail "the missing song is not named"
