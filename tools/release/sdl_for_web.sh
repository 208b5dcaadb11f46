#!/usr/bin/env bash
# Builds SDL2, SDL2_image and SDL2_mixer for WebAssembly with Debian's emscripten, as static
# libraries, from Debian's own source packages (fetched by sdl_sources.sh into
# CACHE_DIR/../sdl-sources, shared with the Windows build), with only what the game uses, and
# installs them into CACHE_DIR/prefix. A second run with the same options and sources does
# nothing. Prints the prefix on stdout; progress and times go to stderr.
#   sdl_for_web.sh CACHE_DIR
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
sdl=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$sdl/prefix
jobs=$(nproc)
label="SDL for the web"
source "$source_dir/tools/release/sdl_libraries.sh"
source "$source_dir/tools/release/emscripten_env.sh"

fetch_sources
# The libraries are rebuilt only when the scripts (which hold their options), the emscripten
# version or the sources change.
checks=$source_dir/tools/release/web_sdl2_checks.cmake
recipe=$( (recipe "$0" "$source_dir/tools/release/emscripten_env.sh" "$checks" && emcc --version | sed -n 1p) |
  sha256sum | cut -c1-16)

# write_pkg_config NAME SOURCE_DIR
write_pkg_config() {
  local version=${2##*-}
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 for the web
Version: ${version%%+*}
Requires: sdl2
Libs: -L\${prefix}/lib -l$1
Cflags: -I\${prefix}/include/SDL2
EOF
}

build_sdl() {
  rm -rf "$sdl"/build-* "$prefix"
  # Every configure check would link a program with emcc, a second each, and SDL2 alone makes
  # over 300: compiling them is enough, since what emscripten's headers declare its libraries
  # define, and the configuration comes out the same as with linking. The one check that asks
  # for a library by name: iconv is in emscripten's libc, not a library of its own. SDL2's own
  # checks come answered from $checks.
  local wasm=(emcmake cmake -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY --)

  # No threads (a page's main loop runs the audio callback), no shared libraries.
  step "building SDL2 (video, events, render with WebGL, audio, timers)"
  build_library "${sources[0]}" SDL2 "${wasm[@]}" -C "$checks" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    "${sdl2_unused[@]}" -DSDL_PTHREADS=OFF -DHAVE_LIBICONV=0
  step_done "SDL2"

  step "building SDL2_image (PNG only)"
  build_library "${sources[1]}" SDL2_image "${wasm[@]}" -DBUILD_SHARED_LIBS=OFF "${image_png_only[@]}"
  step_done "SDL2_image"

  step "building SDL2_mixer (WAV only)"
  build_library "${sources[2]}" SDL2_mixer "${wasm[@]}" -DBUILD_SHARED_LIBS=OFF "${mixer_wav_only[@]}"
  step_done "SDL2_mixer"

  # Built static, SDL2_image and SDL2_mixer install no pkg-config file; the game's build looks
  # for one, as it does in the other builds.
  write_pkg_config SDL2_image "${sources[1]}"
  write_pkg_config SDL2_mixer "${sources[2]}"
  echo "$recipe" >"$prefix/recipe"
}

if [ "$(cat "$prefix/recipe" 2>/dev/null)" != "$recipe" ]; then
  build_sdl
else
  echo "$label: from the cache in $sdl" >&2
fi
echo "$prefix"
