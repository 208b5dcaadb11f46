#!/usr/bin/env bash
# Builds the game for web browsers with Debian's emscripten and gathers the page's files.
#   web_build.sh BUILD_DIR OUT_DIR [cmake options...]
# OUT_DIR gets index.html, brackleton.png, brackleton.js and brackleton.wasm, and nothing else.
# The SDL libraries come from sdl_for_web.sh, kept in $BRACKLETON_CACHE/web-sdl (default
# build/cache) between runs. Prints how long each step took and the folder's size.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
source "$source_dir/tools/release/emscripten_env.sh"
prefix=$("$source_dir/tools/release/sdl_for_web.sh" "${BRACKLETON_CACHE:-$source_dir/build/cache}/web-sdl")
jobs=$(nproc)

step_start=0
step() { step_start=$(date +%s); echo "web build: $*"; }
step_done() { echo "web build: $* took $(($(date +%s) - step_start)) s"; }

step "building brackleton.js and brackleton.wasm"
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig emcmake cmake -S "$source_dir" -B "$build/game" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" \
  >"$build/game.log" 2>&1 || { tail -20 "$build/game.log" >&2; exit 1; }
cmake --build "$build/game" -j "$jobs" --target brackleton web_page
rm -rf "$out"/*
cp "$build/game/web"/{index.html,brackleton.png,brackleton.js,brackleton.wasm} "$out/"
step_done "the page"
ls -l "$out"
echo "web build: $(du -sb "$out" | cut -f1) bytes in $out"
