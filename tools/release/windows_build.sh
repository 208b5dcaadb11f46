#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows with Debian's mingw-w64 and packs the zip.
#   windows_build.sh BUILD_DIR OUT_DIR
# The SDL libraries come from sdl_for_windows.sh, kept in $BRACKLETON_CACHE/windows-sdl
# (default build/cache) between runs. Prints how long each step took.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
prefix=$("$source_dir/tools/release/sdl_for_windows.sh" "${BRACKLETON_CACHE:-$source_dir/build/cache}/windows-sdl")
jobs=$(nproc)

step_start=0
step() { step_start=$(date +%s); echo "windows build: $*"; }
step_done() { echo "windows build: $* took $(($(date +%s) - step_start)) s"; }

step "building brackleton.exe, mxm.exe and the library (mxm.dll, libmxm.a)"
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake -S "$source_dir" -B "$build/game" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >"$build/game.log" 2>&1 ||
  { tail -20 "$build/game.log" >&2; exit 1; }
cmake --build "$build/game" -j "$jobs" --target brackleton mxm mxm_shared mxm_static
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/game/CMakeCache.txt")
name=brackleton-$version-windows-x64
rm -rf "$build/stage" "$out/$name.zip"
cmake --install "$build/game" --prefix "$build/stage/$name" --strip >>"$build/game.log"
x86_64-w64-mingw32-strip --strip-unneeded "$build/stage/$name"/*.dll "$build/stage/$name"/bin/*.dll
(cd "$build/stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
step_done "the game and the zip"
ls -l "$out/$name.zip"
