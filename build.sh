#!/usr/bin/env bash
# Installs what is missing, builds, and plays or tests Brackleton.
#   ./build.sh play    build and start the game
#   ./build.sh test    build at -O3 and with sanitizers, warnings as errors; run every test
#   ./build.sh build   build the plain configuration only
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libgl1-mesa-dri libegl1 libgles2 libgtest-dev libcli11-dev zlib1g-dev xvfb xauth xdotool openbox
  imagemagick sox valgrind)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

# configure_and_build DIR [cmake options...]: a Release (-O3) build unless the options say else
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

run_tests() {
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
}

case "${1:-}" in
  play)
    install_missing
    configure_and_build build/release
    exec build/release/game/brackleton
    ;;
  build)
    install_missing
    configure_and_build build/release
    ;;
  test)
    install_missing
    # Warnings are errors in every test build; the plain one is the -O3 build users make.
    configure_and_build build/release -DBRACKLETON_WERROR=ON
    run_tests build/release
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRACKLETON_WERROR=ON \
      -DBRACKLETON_SANITIZE="address;undefined"
    run_tests build/asan
    configure_and_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRACKLETON_WERROR=ON \
      -DBRACKLETON_SANITIZE=thread
    run_tests build/tsan -L threads
    ;;
  *)
    echo "usage: $0 play|test|build" >&2
    exit 2
    ;;
esac
