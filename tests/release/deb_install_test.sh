#!/usr/bin/env bash
# Installs the Debian package into a clean minimal Debian 12 root with apt, which must pull
# every dependency; checks the menu entry, icons and man pages; runs the installed game there
# on a virtual display with a window manager, answers No and compares its window with the
# title frame; Escape ends it with exit code 0. Needs root (or sudo without a password).
#   deb_install_test.sh PACKAGE_DIR TITLE_FRAME.png CACHE_DIR
# The bare root is kept in CACHE_DIR (debian_root.sh).
set -euo pipefail
test_name="package install test"
package_dir=$1
title=$2
cache=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/debian_root.sh"

packages=("$package_dir"/brackleton_*_amd64.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || fail "not one package in $package_dir"
package=${packages[0]}
echo "$test_name: $(basename "$package"), $(stat -c %s "$package") bytes"

make_bare_root
unpack_root "$cache/root.tar"
cleanup_root() {
  remove_root
  cleanup
}
trap cleanup_root EXIT

start=$(date +%s)
"${sudo[@]}" cp "$package" "$work/root/tmp/"
apt_in_root install -y -q --no-install-recommends "/tmp/$(basename "$package")" >"$work/apt.log" 2>&1 ||
  fail "apt-get install failed"
echo "$test_name: installed with $(grep -c '^Setting up' "$work/apt.log") packages in $(($(date +%s) - start)) s"

app_id=org.example.brackleton
for f in usr/games/brackleton usr/bin/mxm usr/libexec/brackleton/mxm-play usr/share/applications/$app_id.desktop \
  usr/share/metainfo/$app_id.metainfo.xml usr/share/man/man6/brackleton.6.gz \
  usr/share/man/man1/mxm.1.gz usr/share/doc/brackleton/copyright usr/share/doc/brackleton/changelog.gz \
  usr/share/doc/brackleton/README.md; do
  [ -f "$work/root/$f" ] || fail "the package did not install /$f"
done
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "the menu entry is not valid"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "the software centres' metadata is not valid: $(cat "$work/appstream.log")"
for size in 16 22 24 32 48 64 128 256; do
  [ "$(identify -format %wx%h "$work/root/usr/share/icons/hicolor/${size}x$size/apps/brackleton.png")" = "${size}x$size" ] ||
    fail "the ${size}x$size icon is missing or has another size"
done
in_root /usr/bin/mxm --version >"$work/version.txt" 2>&1 || fail "the installed mxm does not run"
# mxm play finds mxm-play where the package put it (the silent driver: a root has no sound).
# It refuses the file, exit 1, after mxm-play has started.
in_root env SDL_AUDIODRIVER=dummy /usr/bin/mxm play --quiet /usr/share/doc/brackleton/README.md \
  >"$work/play.txt" 2>&1 || true
grep -q "not a valid module" "$work/play.txt" || fail "the installed mxm play did not run mxm-play: $(cat "$work/play.txt")"

start_display
in_root env DISPLAY="$DISPLAY" HOME=/root timeout -s KILL 120 /usr/games/brackleton 2>"$work/game.log" &
game_pid=$!
poll 150 find_game_window || fail "no game window"
poll 100 question_shown || fail "no full-screen question"
xdotool key Escape # No
poll 100 screen_matches "$title" || fail "the window does not show the title frame"
press Escape
status=0
wait "$game_pid" || status=$?
[ "$status" = 0 ] || fail "exit code $status after Escape on the title"
echo "$test_name: passed"
