#!/usr/bin/env bash
# Fetches the Debian source packages of SDL2, SDL2_image and SDL2_mixer (apt-get source, so apt
# needs a deb-src entry: ./build.sh adds one) into DIR, unpacked with Debian's patches applied,
# once: a second run finds them there. Prints the three source folders on stdout, one a line
# (SDL2, SDL2_image, SDL2_mixer); progress goes to stderr. The Windows and the WebAssembly
# builds of the libraries both start from here.
#   sdl_sources.sh DIR
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)

# The Windows and the web builds may ask at the same time (the test command runs them side by
# side): one fetches, the other waits for it.
exec 9>"$dir/lock"
flock 9
if [ ! -f "$dir/complete" ]; then
  echo "SDL sources: fetching SDL2, SDL2_image, SDL2_mixer with apt-get source into $dir" >&2
  rm -rf "$dir/src"
  mkdir -p "$dir/src"
  (cd "$dir/src" && apt-get source -qq libsdl2 libsdl2-image libsdl2-mixer >"$dir/source.log" 2>&1) || {
    cat "$dir/source.log" >&2
    echo "SDL sources: apt-get source failed; apt needs a deb-src entry (./build.sh adds one)" >&2
    exit 1
  }
  touch "$dir/complete"
fi
for pattern in 'libsdl2-2*' 'libsdl2-image-*' 'libsdl2-mixer-*'; do
  found=$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name "$pattern")
  [ "$(echo "$found" | wc -l)" = 1 ] && [ -n "$found" ] ||
    { echo "SDL sources: expected one $pattern folder in $dir/src" >&2; exit 1; }
  echo "$found"
done
