# Sourced by sdl_for_windows.sh and sdl_for_web.sh: the steps both builds of SDL2, SDL2_image
# and SDL2_mixer share. The caller sets `label` (for messages), `sdl` (its cache folder),
# `prefix` (where the libraries install) and `jobs`.

step_start=0
step() { step_start=$(date +%s); echo "$label: $*" >&2; }
step_done() { echo "$label: $* took $(($(date +%s) - step_start)) s" >&2; }

# fetch_sources: the three Debian source folders, shared by every build in the cache folder's
# parent, into the array `sources` (SDL2, SDL2_image, SDL2_mixer).
fetch_sources() {
  local found
  found=$("$(dirname "${BASH_SOURCE[0]}")/sdl_sources.sh" "$(dirname "$sdl")/sdl-sources")
  mapfile -t sources <<<"$found"
}

# recipe FILE...: what the libraries are built from, as a short hash: the given files (the
# scripts and the toolchain, which hold the options) and the source packages' versions.
recipe() {
  (cat "$@" "${BASH_SOURCE[0]}" && ls "$(dirname "${sources[0]}")"/*.dsc | xargs -n1 basename) |
    sha256sum | cut -c1-16
}

# build_library SOURCE_DIR NAME CONFIGURE... -- [cmake options...]: configures with the words
# before "--" (cmake, or a wrapper and cmake), builds and installs into the prefix, and keeps
# the library's licence beside it.
build_library() {
  local src=$1 name=$2
  shift 2
  local configure=()
  while [ "$1" != -- ]; do
    configure+=("$1")
    shift
  done
  shift
  "${configure[@]}" -S "$src" -B "$sdl/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "$@" >"$sdl/$name.log" 2>&1 || { tail -20 "$sdl/$name.log" >&2; return 1; }
  cmake --build "$sdl/build-$name" -j "$jobs" >>"$sdl/$name.log" 2>&1 ||
    { tail -20 "$sdl/$name.log" >&2; return 1; }
  cmake --install "$sdl/build-$name" >>"$sdl/$name.log" 2>&1
  mkdir -p "$prefix/share/licenses"
  cp "$src/LICENSE.txt" "$prefix/share/licenses/$name.txt"
}

# SDL2's parts the game has no use for.
sdl2_unused=(-DSDL_TEST=OFF -DSDL_CCACHE=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF)

# PNG through SDL2_image's built-in decoder: no libpng or zlib to build.
image_png_only=(-DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON)
for format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
  image_png_only+=("-DSDL2IMAGE_$format=OFF")
done

# SDL2_mixer with WAV and the music hook only.
mixer_wav_only=(-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON)
