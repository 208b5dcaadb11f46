#!/usr/bin/env bash
# Cross-builds SDL2, SDL2_image and SDL2_mixer for 64-bit Windows from Debian's own source
# packages (apt-get source, so apt needs a deb-src entry: ./build.sh adds one), with only what
# the game uses, and installs them into CACHE_DIR/prefix. A second run with the same options
# does nothing. Prints the prefix on stdout; progress and times go to stderr.
#   sdl_for_windows.sh CACHE_DIR
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
sdl=$(mkdir -p "$1" && cd "$1" && pwd)
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
prefix=$sdl/prefix
jobs=$(nproc)

step_start=0
step() { step_start=$(date +%s); echo "SDL for Windows: $*" >&2; }
step_done() { echo "SDL for Windows: $* took $(($(date +%s) - step_start)) s" >&2; }

# The libraries are rebuilt only when this script (which holds their options) changes.
recipe=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)

# cross_build SOURCE_DIR NAME [cmake options...]
cross_build() {
  local src=$1 name=$2
  shift 2
  cmake -S "$src" -B "$sdl/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "$@" >"$sdl/$name.log" 2>&1 || { tail -20 "$sdl/$name.log" >&2; return 1; }
  cmake --build "$sdl/build-$name" -j "$jobs" >>"$sdl/$name.log" 2>&1 ||
    { tail -20 "$sdl/$name.log" >&2; return 1; }
  cmake --install "$sdl/build-$name" >>"$sdl/$name.log" 2>&1
  mkdir -p "$prefix/share/licenses"
  cp "$src/LICENSE.txt" "$prefix/share/licenses/$name.txt"
}

build_sdl() {
  rm -rf "$sdl/src" "$sdl"/build-* "$prefix"
  mkdir -p "$sdl/src"
  step "fetching SDL2, SDL2_image, SDL2_mixer with apt-get source"
  (cd "$sdl/src" && apt-get source -qq libsdl2 libsdl2-image libsdl2-mixer >"$sdl/source.log" 2>&1) || {
    cat "$sdl/source.log" >&2
    echo "SDL for Windows: apt-get source failed; apt needs a deb-src entry (./build.sh adds one)" >&2
    exit 1
  }
  step_done "fetching"
  local sdl2 image mixer
  sdl2=$(echo "$sdl"/src/libsdl2-2*/)
  image=$(echo "$sdl"/src/libsdl2-image-*/)
  mixer=$(echo "$sdl"/src/libsdl2-mixer-*/)

  # Joysticks and HIDAPI for the game controllers (XInput, DirectInput, raw input and HID pads).
  step "building SDL2 (video, events, render, audio, game controllers, timers, threads)"
  cross_build "$sdl2" SDL2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_CCACHE=OFF \
    -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=ON -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF
  step_done "SDL2"

  # PNG through the library's built-in decoder: no libpng or zlib to cross-build.
  step "building SDL2_image (PNG only)"
  local formats=()
  for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
    formats+=("-DSDL2IMAGE_$f=OFF")
  done
  cross_build "$image" SDL2_image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON "${formats[@]}"
  step_done "SDL2_image"

  step "building SDL2_mixer (WAV only)"
  cross_build "$mixer" SDL2_mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVE=ON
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
  echo "SDL for Windows: from the cache in $sdl" >&2
fi
echo "$prefix"

