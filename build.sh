#!/usr/bin/env bash
# Installs what is missing, builds, and plays, tests or packages Brackleton.
#   ./build.sh play     build and start the game
#   ./build.sh test     build at -O3 and with sanitizers, warnings as errors; run every test
#                       (the packages' too)
#   ./build.sh check    the quick loop: installs nothing (names what is missing), builds with
#                       tests, runs every test that needs no display, package build, browser or
#                       corpus (a few minutes from cold on two cores)
#   ./build.sh build    build the plain configuration only
#   ./build.sh package  build the Debian package and the Windows zip into build/package
#   ./build.sh web      build the game as a web page into build/web
#   ./build.sh fuzz     fuzz the module loader, mxm import (XM, S3M) and export, the song compiler and the
#                       settings text (FUZZ_SECONDS each, default 1800)
#   ./build.sh corpus   compare our player with libopenmpt and libxmp on every song of the real-song
#                       corpus (fetched from Debian packages into build/cache/corpus)
set -euo pipefail
cd "$(dirname "$0")"

# What building and playing need.
PLAY_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libgl1-mesa-dri libegl1 libgles2 libcli11-dev)
# What making the Debian package and the Windows zip needs.
PACKAGE_PACKAGES=(dpkg-dev file g++-mingw-w64-x86-64-win32 lintian appstream)
# What the tests need besides: GoogleTest, the layout check (Python, clang-format), a virtual
# display, pictures, sound, the sanitizers' and valgrind's checks, a clean Debian root and Wine
# for the packages.
TEST_PACKAGES=(libgtest-dev zlib1g-dev python3 clang-format xvfb xauth xdotool openbox imagemagick sox valgrind
  debootstrap desktop-file-utils wine64 libopenmpt-dev libxmp-dev libfftw3-dev)
# What the web page needs: emscripten (and the SDL sources, unpacked with dpkg-dev); what
# playing it in the browser test needs: Chromium, and Debian's Python with a WebSocket client
# for the browser's DevTools and an imaging library for its screenshots.
WEB_PACKAGES=(cmake make pkg-config dpkg-dev emscripten)
WEB_TEST_PACKAGES=(chromium python3-websocket python3-pil)
# What fuzzing needs: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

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

# What the quick loop needs: building and GoogleTest, nothing run as root. The peers
# (libopenmpt, libxmp, FFTW) add the comparison's tests where they are installed.
CHECK_PACKAGES=("${PLAY_PACKAGES[@]}" libgtest-dev zlib1g-dev python3 clang-format)

# require_present PACKAGE...: names what is missing, with the command that installs it, and
# stops; installs nothing.
require_present() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Missing: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}  (or run ./build.sh test once)" >&2
  exit 1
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

# fuzz_run SECONDS: builds the fuzz targets (clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS on its corpus in build/fuzz/corpus,
# seeded from our test modules, the game's song (and its XM export) and the inputs kept under
# fuzz/regressions. Inputs grow to 64 KiB for modules and XM files, twice the game's song, and
# to 1 MiB for song sources. A crash, hang or sanitizer report fails the run and leaves its
# input in build/fuzz/crashes.
fuzz_run() {
  local seconds=$1
  cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build build/fuzz -j "$(nproc)"
  build/fuzz/write_seeds build/fuzz/seeds assets/music/night_ride.mxm
  # The song compiler starts from the game's song and the format's example, also under XM's rules.
  mkdir -p build/fuzz/seeds/song_compile build/fuzz/crashes
  cp assets/music/*.song build/fuzz/seeds/song_compile/
  sed -n '/^## A short example/,/^## /p' docs/song_format.md | sed '1,/^```/d;/^```/,$d' \
    >build/fuzz/seeds/song_compile/format_example.song
  sed '/^song$/a\  rules xm' build/fuzz/seeds/song_compile/format_example.song \
    >build/fuzz/seeds/song_compile/format_example_xm.song
  local target max_len corpora
  for target in loader_render:65536 xm_import:65536 mxm_export:65536 song_compile:1048576 \
    settings_text:4096 mod_import:65536 s3m_import:65536 library_open:65536; do
    max_len=${target#*:}
    target=${target%:*}
    mkdir -p "build/fuzz/corpus/$target" "build/fuzz/seeds/$target"
    corpora=("build/fuzz/corpus/$target" "build/fuzz/seeds/$target")
    [ -d "fuzz/regressions/$target" ] && corpora+=("fuzz/regressions/$target")
    # The library's open takes what the loader and the importer take.
    [ "$target" = library_open ] && corpora+=(build/fuzz/seeds/loader_render build/fuzz/seeds/xm_import \
      build/fuzz/seeds/mod_import build/fuzz/seeds/s3m_import)
    echo "Fuzzing $target for $seconds s (log: build/fuzz/$target.log)"
    if ! build/fuzz/fuzz_$target -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$target-" "${corpora[@]}" \
      >"build/fuzz/$target.log" 2>&1; then
      tail -n 40 "build/fuzz/$target.log"
      echo "fuzz_$target failed; its input is in build/fuzz/crashes" >&2
      return 1
    fi
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec)" "build/fuzz/$target.log"
  done
}

case "${1:-}" in
  play)
    install_missing "${PLAY_PACKAGES[@]}"
    configure_and_build build/release
    exec build/release/game/brackleton
    ;;
  check)
    require_present "${CHECK_PACKAGES[@]}"
    configure_and_build build/check -DBRACKLETON_TESTS=ON -DBRACKLETON_WERROR=ON
    # A real window (label display) and the corpus (fetched from the archive) are the test
    # command's alone.
    run_tests build/check -LE display -E '^corpus_'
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
  web)
    install_missing "${WEB_PACKAGES[@]}"
    add_source_entry
    tools/release/web_build.sh build/web-build build/web
    echo "To play: python3 -m http.server -d build/web, then open http://localhost:8000/"
    ;;
  test)
    install_missing "${PLAY_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}" \
      "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    add_source_entry
    # Warnings are errors in every test build; the plain one is the -O3 build users make.
    configure_and_build build/release -DBRACKLETON_TESTS=ON -DBRACKLETON_PACKAGE_TESTS=ON \
      -DBRACKLETON_WEB_TESTS=ON -DBRACKLETON_WERROR=ON
    run_tests build/release
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRACKLETON_TESTS=ON \
      -DBRACKLETON_WERROR=ON -DBRACKLETON_SANITIZE="address;undefined"
    run_tests build/asan
    # Only the tests across threads run under ThreadSanitizer, so only they are built.
    cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRACKLETON_TESTS=ON \
      -DBRACKLETON_WERROR=ON -DBRACKLETON_SANITIZE=thread >/dev/null
    cmake --build build/tsan -j "$(nproc)" --target thread_tests
    run_tests build/tsan -L threads
    fuzz_run 25
    ;;
  corpus)
    install_missing "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBRACKLETON_TESTS=ON >/dev/null
    cmake --build build/release -j "$(nproc)" --target corpus_report compare_openmpt
    tools/corpus/fetch_corpus.sh build/cache/corpus >/dev/null
    build/release/tools/corpus/corpus_report --compare --floors tools/corpus/floors.txt \
      --dir build/cache/corpus/xm --dir build/cache/corpus/mod --dir build/cache/corpus/s3m
    ;;
  fuzz)
    install_missing "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    fuzz_run "${FUZZ_SECONDS:-1800}"
    ;;
  *)
    echo "usage: $0 play|test|check|build|package|web|fuzz|corpus" >&2
    exit 2
    ;;
esac
