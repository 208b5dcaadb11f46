#!/usr/bin/env bash
# export_round_trip.sh [CORPUS_DIR] [OUT_DIR]: how XM players play what mxm export writes. Each
# song of the corpus (fetch_corpus.sh's CORPUS_DIR, default build/cache/corpus) is imported and
# exported again into OUT_DIR (default build/cache/export_round_trip), and corpus_report --compare
# measures the exported songs: libopenmpt and libxmp play the exported XM, ours its import, which
# is the imported MXM again. Exit 1 where the comparison finds a difference no rule explains.
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus=${1:-build/cache/corpus}
out=${2:-build/cache/export_round_trip}
mxm=build/release/mxm/mxm
report=build/release/tools/corpus/corpus_report

mkdir -p "$out"
for song in "$corpus"/xm/*.xm; do
  name=$(basename "$song" .xm)
  "$mxm" import "$song" --output "$out/$name.mxm" 2>/dev/null
  "$mxm" export "$out/$name.mxm" --output "$out/$name.xm" 2>&1 >/dev/null |
    sed "s|^mxm: |$name: export |" >&2
done
"$report" --compare "$out"/*.xm
