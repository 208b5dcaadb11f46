#!/usr/bin/env bash
# The layout check on a small tree with one fault of each kind planted: it must name each.
#   planted_faults_test.sh CHECK_LAYOUT.py
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{modplayer,gameplay,graphics,game}
git -C "$tree" init -q
printf '#pragma once\n#include "graphics/draw.h"\n' >"$tree/gameplay/game.h"   # up a layer
printf '#pragma once\n' >"$tree/graphics/draw.h"
printf '#pragma once\n#include "modplayer/b.h"\n' >"$tree/modplayer/a.h"      # a loop
printf '#pragma once\n#include "modplayer/a.h"\n' >"$tree/modplayer/b.h"
printf 'int   main( ) { return 0; }\n' >"$tree/game/main.cpp"                # unformatted
cp "$(dirname "$0")/../../.clang-format" "$tree/"
git -C "$tree" add -A
status=0
out=$(python3 "$check" "$tree") || status=$?
fail() { echo "layout check: $1"; echo "$out"; exit 1; }
[ "$status" = 1 ] || fail "exit code $status, not 1, on a tree with faults"
grep -q 'gameplay/game.h: includes graphics/draw.h: gameplay/ may not include graphics/' <<<"$out" ||
  fail "the include up a layer went unnoticed"
grep -q 'include loop: modplayer/a.h -> modplayer/b.h -> modplayer/a.h' <<<"$out" || fail "the loop went unnoticed"
grep -q 'game/main.cpp: clang-format would change it' <<<"$out" || fail "the unformatted file went unnoticed"
[ "$(wc -l <<<"$out")" = 3 ] || fail "more than the three planted faults reported"
echo "layout check: the three planted faults found"
