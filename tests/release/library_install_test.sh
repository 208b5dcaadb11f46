#!/usr/bin/env bash
# The library's packages as a program's developer meets them: installed with apt into a clean
# Debian 12 root that has only a C compiler, pkg-config, CMake and SDL's development files;
# both examples built there with pkg-config, the render example also linked statically from C,
# and both built by a CMake project of their own through find_package; each render example
# writes the module's WAV file byte for byte as the Linux mxm does. The shared library exports
# only mxm_ symbols and needs nothing but the C and C++ runtimes. Needs root (or sudo without a
# password).
#   library_install_test.sh PACKAGE_DIR EXAMPLES_DIR USER_PROJECT_DIR CACHE_DIR LINUX_MXM MODULE
# The roots are kept in CACHE_DIR (debian_root.sh).
set -euo pipefail
test_name="library install test"
package_dir=$1
examples=$(realpath "$2")
user_project=$(realpath "$3")
cache=$4
linux_mxm=$(realpath "$5")
module=$(realpath "$6")
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/debian_root.sh"
for example in render_wav.c play_sdl.c; do
  [ -f "$examples/$example" ] || fail "no $example in $examples"
done

debs=()
for name in libmxm0 libmxm-dev; do
  found=("$package_dir/${name}"_*_amd64.deb)
  [ ${#found[@]} = 1 ] && [ -f "${found[0]}" ] || fail "not one $name package in $package_dir"
  debs+=("${found[0]}")
  echo "$test_name: $(basename "${found[0]}"), $(stat -c %s "${found[0]}") bytes"
done

tools_root=$(make_tools_root gcc libc6-dev make pkg-config cmake libsdl2-dev)
unpack_root "$tools_root"
cleanup_root() {
  remove_root
  cleanup
}
trap cleanup_root EXIT

start=$(date +%s)
"${sudo[@]}" mkdir -p "$work/root/tmp/user"
"${sudo[@]}" cp "${debs[@]}" "$work/root/tmp/"
"${sudo[@]}" cp -r "$examples" "$work/root/tmp/user/examples"
"${sudo[@]}" cp -r "$user_project" "$work/root/tmp/user/project"
"${sudo[@]}" cp "$module" "$work/root/tmp/user/song.mxm"
apt_in_root install -y -q --no-install-recommends "/tmp/$(basename "${debs[1]}")" \
  "/tmp/$(basename "${debs[0]}")" >"$work/apt.log" 2>&1 || fail "apt-get install failed"
echo "$test_name: installed in $(($(date +%s) - start)) s"
libdir=/usr/lib/x86_64-linux-gnu
for f in $libdir/libmxm.so.0 $libdir/libmxm.so $libdir/libmxm.a /usr/include/mxm.h \
  $libdir/pkgconfig/mxm.pc $libdir/cmake/mxm/mxmConfig.cmake /usr/share/man/man3/mxm.3.gz \
  /usr/share/doc/libmxm0/copyright /usr/share/doc/libmxm-dev/copyright; do
  [ -e "$work/root/${f#/}" ] || fail "the packages did not install /${f#/}"
done

# pkg-config's file names the places the packages use.
for variable in libdir:$libdir includedir:/usr/include; do
  place=$(in_root sh -c "readlink -f \"\$(pkg-config --variable=${variable%%:*} mxm)\"") ||
    fail "pkg-config does not find mxm"
  [ "$place" = "${variable#*:}" ] || fail "mxm.pc gives $place as its ${variable%%:*}, not ${variable#*:}"
done

# Built as the examples' own comments say, then as a CMake project would.
start=$(date +%s)
in_root sh -ec '
  cd /tmp/user
  cc -o render_wav examples/render_wav.c $(pkg-config --cflags --libs mxm)
  cc -o play_sdl examples/play_sdl.c $(pkg-config --cflags --libs mxm sdl2)
  cc -static -o render_wav_static examples/render_wav.c $(pkg-config --static --cflags --libs mxm)
  cmake -S project -B project-build -DEXAMPLES=/tmp/user/examples
  cmake --build project-build' >"$work/build.log" 2>&1 || fail "the examples do not build against the packages"
echo "$test_name: built the examples in $(($(date +%s) - start)) s"

user=$work/root/tmp/user
readelf -d "$user/render_wav" | grep -q 'NEEDED.*\[libmxm\.so\.0\]' || fail "render_wav does not load libmxm.so.0"
readelf -d "$user/project-build/render_wav" | grep -q 'NEEDED.*\[libmxm\.so\.0\]' ||
  fail "the CMake project's render_wav does not load libmxm.so.0"
readelf -d "$user/render_wav_static" | grep -q NEEDED && fail "render_wav_static is not a static program"

"$linux_mxm" render "$module" -o "$work/mxm.wav" >"$work/mxm.log" 2>&1 || fail "mxm could not render $module"
for program in render_wav render_wav_static project-build/render_wav; do
  in_root "/tmp/user/$program" /tmp/user/song.mxm /tmp/user/out.wav >"$work/render.log" 2>&1 ||
    fail "$program could not render the song"
  cmp "$work/mxm.wav" "$user/out.wav" || fail "$program renders the song differently from mxm render"
  "${sudo[@]}" rm "$user/out.wav"
done
echo "$test_name: $(basename "$module"): $(stat -c %s "$work/mxm.wav") bytes from each render example, the same as mxm render"

# The shared library's surface and needs.
in_root nm -D --defined-only $libdir/libmxm.so.0 >"$work/symbols.txt" || fail "nm could not read libmxm.so.0"
others=$(awk '$3 !~ /^mxm_/ { print $3 }' "$work/symbols.txt")
[ -z "$others" ] || fail "libmxm.so.0 exports more than mxm_ symbols: $(echo $others)"
# Every function the installed header declares, and only those.
awk '{ print $3 }' "$work/symbols.txt" | sort >"$work/exports.txt"
sed -n 's/^MXM_API [^(]*\b\(mxm_[a-z0-9_]*\)(.*/\1/p' "$work/root/usr/include/mxm.h" | sort >"$work/declared.txt"
[ -s "$work/declared.txt" ] || fail "the installed mxm.h declares no function"
cmp -s "$work/exports.txt" "$work/declared.txt" ||
  fail "libmxm.so.0's exports differ from mxm.h's functions: $(diff "$work/declared.txt" "$work/exports.txt" | grep '^[<>]' | tr '\n' ' ')"
echo "$test_name: libmxm.so.0 exports the $(wc -l <"$work/exports.txt") functions mxm.h declares, and nothing else"
in_root ldd $libdir/libmxm.so.0 >"$work/ldd.txt" || fail "ldd could not read libmxm.so.0"
while read -r name _; do
  case $name in
    linux-vdso.so.* | libc.so.6 | libm.so.6 | libstdc++.so.6 | libgcc_s.so.1 | /lib64/ld-linux-x86-64.so.2) ;;
    *) fail "libmxm.so.0 needs $name: $(cat "$work/ldd.txt")" ;;
  esac
done <"$work/ldd.txt"
echo "$test_name: passed"
