#!/usr/bin/env bash
# Cross-builds SDL2, SDL2_image and SDL2_mixer for 64-bit Windows from Debian's own source
# packages (fetched by sdl_sources.sh into CACHE_DIR/../sdl-sources, shared with the WebAssembly
# build), with only what the game uses, and installs them into CACHE_DIR/prefix. A second run
# with the same options and sources does nothing. Prints the prefix on stdout; progress and
# times go to stderr.
#   sdl_for_windows.sh CACHE_DIR
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
sdl=$(mkdir -p "$1" && cd "$1" && pwd)
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
prefix=$sdl/prefix
jobs=$(nproc)
label="SDL for Windows"
source "$source_dir/tools/release/sdl_libraries.sh"

fetch_sources
# The libraries are rebuilt only when the scripts or the toolchain (which hold their options)
# or the sources change.
checks=$source_dir/tools/release/windows_sdl2_checks.cmake
recipe=$(recipe "$0" "$toolchain" "$checks")

build_sdl() {
  rm -rf "$sdl/src" "$sdl"/build-* "$prefix"
  local cross=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" --)

  # Joysticks and HIDAPI for the game controllers (XInput, DirectInput, raw input and HID pads);
  # later options win over the shared list's. SDL2's own configure checks come answered from
  # $checks.
  step "building SDL2 (video, events, render, audio, game controllers, timers, threads)"
  build_library "${sources[0]}" SDL2 "${cross[@]}" -C "$checks" -DSDL_SHARED=ON -DSDL_STATIC=OFF \
    "${sdl2_unused[@]}" -DSDL_JOYSTICK=ON -DSDL_HIDAPI=ON -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF
  step_done "SDL2"

  step "building SDL2_image (PNG only)"
  build_library "${sources[1]}" SDL2_image "${cross[@]}" "${image_png_only[@]}"
  step_done "SDL2_image"

  step "building SDL2_mixer (WAV only)"
  build_library "${sources[2]}" SDL2_mixer "${cross[@]}" "${mixer_wav_only[@]}"
  step_done "SDL2_mixer"

  # The command-line parser of the mxm tool is headers only: the same headers serve.
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/CLI "$prefix/include/"
  cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
  echo "$recipe" >"$prefix/recipe"
}

if [ "$(cat "$prefix/recipe" 2>/dev/null)" != "$recipe" ]; then
  build_sdl
else
  echo "$label: from the cache in $sdl" >&2
fi
echo "$prefix"
