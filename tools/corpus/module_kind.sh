#!/usr/bin/env bash
# module_kind.sh FILE: prints xm, mod or s3m when the file's contents are a module of that
# format, by the signatures mxm import goes by, whatever the file is named; nothing otherwise.
# A 15-sample Soundtracker MOD has no signature: it counts only when named as MODs are (SONG.mod,
# mod.SONG, no extension) and laid out as one.
set -euo pipefail
f=$1

# bytes OFFSET COUNT: those bytes of the file, unprintable ones as '?'.
bytes() {
  dd if="$f" bs=1 skip="$1" count="$2" 2>/dev/null | LC_ALL=C tr -c '[:print:]' '?'
}
# u8 OFFSET [COUNT]: the bytes as whole numbers.
u8() {
  od -An -tu1 -v -j "$1" -N "${2:-1}" "$f"
}

# Sample headers with no fine tune and volumes of at most 64, 1 to 128 orders of patterns
# below 64, and room for every pattern the orders name.
soundtracker_layout() {
  local size i order highest=0 length
  size=$(stat -c %s "$f")
  [ "$size" -ge 1624 ] || return 1
  for i in $(seq 0 14); do
    [ "$(u8 $((20 + 30 * i + 24)))" -eq 0 ] && [ "$(u8 $((20 + 30 * i + 25)))" -le 64 ] || return 1
  done
  length=$(u8 470)
  [ "$length" -ge 1 ] && [ "$length" -le 128 ] || return 1
  for order in $(u8 472 128); do
    [ "$order" -lt 64 ] || return 1
    [ "$order" -gt "$highest" ] && highest=$order
  done
  [ "$size" -ge $((600 + 1024 * (highest + 1))) ]
}

tag='^(M\.K\.|M!K!|M&K!|N\.T\.|FLT[48]|CD81|CD61|OKTA|OCTA|[1-9]CHN|([1-9][0-9]|0[1-9])C[HN]|TDZ[1-3])$'
if [ "$(bytes 0 17)" = "Extended Module: " ]; then
  echo xm
elif [ "$(bytes 44 4)" = SCRM ]; then
  echo s3m
elif [[ "$(bytes 1080 4)" =~ $tag ]]; then
  echo mod
else
  name=$(basename "$f" | tr '[:upper:]' '[:lower:]')
  if [[ "$name" == *.mod || "$name" == mod.* || "$name" != *.* ]] && soundtracker_layout; then
    echo mod
  fi
fi
