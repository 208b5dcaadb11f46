#!/usr/bin/env bash
# fetch_corpus.sh [DIR]: the real-song corpus, XM songs that other people wrote, taken from
# Debian packages that ship them. Each package is fetched with apt-get download into
# DIR/debs (default build/cache/corpus) once, unpacked with dpkg-deb -x (nothing is installed),
# and its .xm files are copied to DIR/xm as SONG@PACKAGE.xm. Prints the songs' paths.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build/cache/corpus}

packages=(pekka-kana-2-data flobopuyo rafkill-data vodovod solarwolf ri-li-data njam-data gemdropx
  dodgindiamond2 vor criticalmass-data ceferino-data ballz-data fb-music-high)

mkdir -p "$dir/debs" "$dir/xm"

download() {
  (cd "$dir/debs/partial" && apt-get download -qq "$1" 2>&1 |
    { grep -v "^W: Download is performed unsandboxed" >&2 || true; }
    exit "${PIPESTATUS[0]}")
}

# A machine whose package lists were never fetched knows no package yet: fetch them once.
refreshed=no
refresh_lists() {
  [ "$refreshed" = yes ] && return 1
  refreshed=yes
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
}
for p in "${packages[@]}"; do
  if ! compgen -G "$dir/debs/${p}_*.deb" >/dev/null; then
    # Into a directory of its own first, so an interrupted download leaves nothing behind.
    rm -rf "$dir/debs/partial" && mkdir -p "$dir/debs/partial"
    if ! download "$p" && ! { refresh_lists && download "$p"; }; then
      echo "fetch_corpus: cannot download $p" >&2
      exit 1
    fi
    mv "$dir/debs/partial/"*.deb "$dir/debs/"
    rmdir "$dir/debs/partial"
  fi
  if ! compgen -G "$dir/xm/*@$p.xm" >/dev/null; then
    unpacked=$(mktemp -d)
    dpkg-deb -x "$dir/debs/${p}_"*.deb "$unpacked"
    find "$unpacked" -type f -iname '*.xm' -print0 | sort -z | while IFS= read -r -d '' f; do
      name=$(basename "$f")
      cp "$f" "$dir/xm/${name%.*}@$p.xm"
    done
    rm -rf "$unpacked"
  fi
done
find "$dir/xm" -name '*.xm' | sort
