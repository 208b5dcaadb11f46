#!/usr/bin/env bash
# The Windows zip under Wine on a virtual display with a window manager: the game starts, the
# question is answered No, the window shows the title as brackleton-shot draws it, the music
# key writes the settings file in the user's application data, Space starts
# play, Escape goes back to the title and Escape again ends the game with exit code 0. Then
# mxm.exe renders each module to the same bytes as the Linux mxm, also named from the root, and
# the library's render example, built with MinGW against the zip's header and import library,
# renders the first through mxm.dll to the same bytes.
#   wine_smoke_test.sh ZIP SHOT_TOOL LINUX_MXM RENDER_EXAMPLE.c MODULE...
set -euo pipefail
test_name="wine smoke test"
zip=$(realpath "$1")
shot=$(realpath "$2")
linux_mxm=$(realpath "$3")
render_example=$(realpath "$4")
shift 4
[ $# -gt 0 ] || { echo "$test_name: no module to render" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -d "$work/prefix" ] && WINEPREFIX=$work/prefix timeout -s KILL 20 wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../support/x_session.sh"

[ -f "$zip" ] || fail "no zip at $zip"
(cd "$work" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
dir=$(echo "$work"/brackleton-*-windows-x64)
for f in brackleton.exe mxm.exe SDL2.dll SDL2_image.dll SDL2_mixer.dll LICENSE README.md bin/mxm.dll \
  lib/libmxm.dll.a include/mxm.h; do
  [ -f "$dir/$f" ] || fail "the zip has no $f"
done

# A fresh Wine prefix of our own; no Mono or Gecko installers, no debugger dialogs.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=$(command -v wine || echo /usr/lib/wine/wine64)

# Nothing but Windows' own DLLs and the zip's may be needed.
for exe in "$dir"/*.exe "$dir"/*.dll "$dir"/bin/*.dll; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p'); do
    case ${dll,,} in
      sdl2.dll | sdl2_image.dll | sdl2_mixer.dll) ;;
      api-ms-win-* | kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | \
        oleaut32.dll | version.dll | advapi32.dll | setupapi.dll | shell32.dll | msvcrt.dll) ;;
      *) fail "$(basename "$exe") needs $dll, which Windows does not bring" ;;
    esac
  done
done

# mxm.exe: the same bytes as the Linux build, module by module.
[ "$("$wine" "$dir/mxm.exe" --version 2>"$work/wine.log" | tr -d '\r')" = "$("$linux_mxm" --version)" ] ||
  fail "mxm.exe --version differs from the Linux build's"
n=0
for module in "$@"; do
  n=$((n + 1))
  cp "$module" "$work/module$n.mxm"
  "$linux_mxm" render "$work/module$n.mxm" -o "$work/linux$n.wav" || fail "mxm could not render $module"
  (cd "$work" && timeout -s KILL 600 "$wine" "$dir/mxm.exe" render "module$n.mxm" -o "windows$n.wav" \
    2>>"$work/wine.log") || fail "mxm.exe could not render $module"
  cmp "$work/linux$n.wav" "$work/windows$n.wav" || fail "mxm.exe renders $module differently"
  echo "$test_name: $(basename "$module"): $(stat -c %s "$work/linux$n.wav") bytes, the same on both"
done
# Paths from the root with forward slashes are paths, not options.
timeout -s KILL 600 "$wine" "$dir/mxm.exe" render "$work/module1.mxm" -o "$work/from_root.wav" \
  2>>"$work/wine.log" || fail "mxm.exe could not render $work/module1.mxm"
cmp "$work/linux1.wav" "$work/from_root.wav" || fail "mxm.exe renders $work/module1.mxm differently"

# mxm.dll exports what the header declares, and nothing else.
x86_64-w64-mingw32-objdump -p "$dir/bin/mxm.dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/{/Table/d;s/.*\] //p}' | sort >"$work/exports.txt"
sed -n 's/^MXM_API [^(]*\b\(mxm_[a-z0-9_]*\)(.*/\1/p' "$dir/include/mxm.h" | sort >"$work/declared.txt"
[ -s "$work/declared.txt" ] || fail "the zip's mxm.h declares no function"
cmp -s "$work/exports.txt" "$work/declared.txt" ||
  fail "mxm.dll's exports differ from mxm.h's functions: $(diff "$work/declared.txt" "$work/exports.txt" | grep '^[<>]' | tr '\n' ' ')"

# A MinGW program of a user's own, linked against the import library, runs with the DLL beside it.
mkdir "$work/user"
cp "$dir/bin/mxm.dll" "$work/user/"
x86_64-w64-mingw32-gcc-win32 -std=c99 -O2 -o "$work/user/render_wav.exe" "$render_example" \
  -I"$dir/include" -L"$dir/lib" -lmxm 2>"$work/mingw.log" || fail "the render example does not build against the zip"
x86_64-w64-mingw32-objdump -p "$work/user/render_wav.exe" | grep -q 'DLL Name: mxm.dll' ||
  fail "the render example does not load mxm.dll"
(cd "$work/user" && timeout -s KILL 600 "$wine" render_wav.exe ../module1.mxm example.wav 2>>"$work/wine.log") ||
  fail "the render example could not render $1 under Wine"
cmp "$work/linux1.wav" "$work/user/example.wav" || fail "the render example renders $1 differently through mxm.dll"
echo "$test_name: the render example renders $(basename "$1") through mxm.dll to the same bytes"

# The title frame as the Linux build draws it.
printf 'frame 0\nshot %s\n' "$work/title.png" >"$work/script.txt"
"$shot" "$work/script.txt" || fail "brackleton-shot could not draw the title"

start_display
timeout -s KILL 180 "$wine" "$dir/brackleton.exe" 2>"$work/game.log" &
game_pid=$!
poll 300 find_game_window || fail "no game window"
poll 150 question_shown || fail "no full-screen question"
xdotool key Escape # No
poll 150 screen_matches "$work/title.png" || fail "the title is not shown"
# The music a step down: the settings file appears in the user's application data.
press minus
wine_settings() {
  find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/brackleton/settings.txt' \
    -exec grep -qx 'music 9' {} \; -print 2>/dev/null | grep -q .
}
poll 100 wine_settings || fail "no settings file with the music a step down in AppData/Roaming"
press space
poll 100 screen_differs "$work/title.png" || fail "Space did not start play"
press Escape
poll 100 screen_matches "$work/title.png" || fail "Escape did not bring the title back"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended on Escape during play"
press Escape
status=0
wait "$game_pid" || status=$?
[ "$status" = 0 ] || fail "exit code $status after Escape on the title"
echo "$test_name: passed"
