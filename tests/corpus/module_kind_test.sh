#!/usr/bin/env bash
# module_kind_test.sh MODULE_KIND: the corpus sorts files by their contents, not their names.
set -u
kind=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

# file NAME SIZE [OFFSET TEXT]...: NAME of SIZE zero bytes with each TEXT written at its OFFSET.
file() {
  local path=$dir/$1 size=$2
  shift 2
  head -c "$size" /dev/zero >"$path"
  while [ $# -ge 2 ]; do
    printf '%s' "$2" | dd of="$path" bs=1 seek="$1" conv=notrunc 2>/dev/null
    shift 2
  done
}
# Soundtracker's layout: one order of pattern 0, its 1,024 bytes, no sample.
soundtracker() {
  file "$1" 1624 470 $'\x01' "${@:2}"
}
expect() {
  local want=$1 name=$2 got
  got=$("$kind" "$dir/$name")
  if [ "$got" != "$want" ]; then
    echo "module_kind $name: \"$got\", expected \"$want\"" >&2
    failures=$((failures + 1))
  fi
}

file song.xm 400 0 "Extended Module: "
file xm-named.mod 400 0 "Extended Module: "
file stage2.stm 400 44 SCRM
file tagged.bin 2200 1080 M.K.
file eight.mod 2200 1080 8CHN
file many.mod 2200 1080 32CH
file no-channels.mod 2200 1080 00CH
file near-tag.mod 2200 1080 "M.K "
file impulse.mod 2200 0 IMPM
file short.mod 40 0 M.K.
soundtracker mod.tune
soundtracker tune
soundtracker tune.wav
soundtracker loud.mod $((20 + 25)) $'\x41'
soundtracker fine-tuned.mod $((20 + 30 * 14 + 24)) $'\x01'
soundtracker missing-pattern.mod 472 $'\x01'
file no-orders.mod 1624
file truncated.mod 1600 470 $'\x01'

expect xm song.xm
expect xm xm-named.mod
expect s3m stage2.stm
expect mod tagged.bin
expect mod eight.mod
expect mod many.mod
expect "" no-channels.mod
expect "" near-tag.mod
expect "" impulse.mod
expect "" short.mod
expect mod mod.tune
expect mod tune
expect "" tune.wav
expect "" loud.mod
expect "" fine-tuned.mod
expect "" missing-pattern.mod
expect "" no-orders.mod
expect "" truncated.mod
exit $((failures > 0))
