#!/usr/bin/env bash
# Installs what is missing, builds, and plays, tests or packages Brackleton.
#   ./build.sh play     build and start the game
#   ./build.sh test     build plainly and with sanitizers, run every test (the packages' too)
#   ./build.sh build    build the plain configuration only
#   ./build.sh package  build the Debian package and the Windows zip into build/package
set -euo pipefail
cd "$(dirname "$0")"

# What building and playing need.
PLAY_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libgl1-mesa-dri libegl1 libgles2 libcli11-dev)
# What making the Debian package and the Windows zip needs.
PACKAGE_PACKAGES=(dpkg-dev file g++-mingw-w64-x86-64-win32)
# What the tests need besides: GoogleTest, a virtual display, pictures, sound, the sanitizers'
# and valgrind's checks, a clean Debian root and Wine for the packages.
TEST_PACKAGES=(libgtest-dev zlib1g-dev xvfb xauth xdotool openbox imagemagick sox valgrind
  debootstrap desktop-file-utils wine64)

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The Windows build fetches the SDL libraries' Debian sources with apt-get source, from the
# archive apt already uses.
add_source_entry() {
  local list=/etc/apt/sources.list.d/brackleton-deb-src.sources
  [ -f "$list" ] && return
  echo "Adding $list"
  tools/release/debian_sources.sh deb-src | "${sudo[@]}" tee "$list" >/dev/null
  "${sudo[@]}" apt-get update -qq
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

run_tests() {
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
}

case "${1:-}" in
  play)
    install_missing "${PLAY_PACKAGES[@]}"
    configure_and_build build/release
    exec build/release/game/brackleton
    ;;
  build)
    install_missing "${PLAY_PACKAGES[@]}"
    configure_and_build build/release
    ;;
  package)
    install_missing "${PLAY_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    add_source_entry
    cmake -S . -B build/package-linux -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/package-linux -j "$(nproc)"
    (cd build/package-linux && cpack -G DEB -B ../package)
    tools/release/windows_build.sh build/windows build/package
    rm -rf build/package/_CPack_Packages
    ls -l build/package/*.deb build/package/*.zip
    ;;
  test)
    install_missing "${PLAY_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    add_source_entry
    configure_and_build build/release -DBRACKLETON_TESTS=ON -DBRACKLETON_PACKAGE_TESTS=ON
    run_tests build/release
    configure_and_build build/asan -DBRACKLETON_TESTS=ON -DBRACKLETON_SANITIZE="address;undefined"
    run_tests build/asan
    configure_and_build build/tsan -DBRACKLETON_TESTS=ON -DBRACKLETON_SANITIZE=thread
    run_tests build/tsan -L threads
    ;;
  *)
    echo "usage: $0 play|test|build|package" >&2
    exit 2
    ;;
esac
