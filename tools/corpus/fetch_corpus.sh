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
for p in "${packages[@]}"; do
  if ! compgen -G "$dir/debs/${p}_*.deb" >/dev/null; then
    # Into a directory of its own first, so an interrupted download leaves nothing behind.
    rm -rf "$dir/debs/partial" && mkdir -p "$dir/debs/partial"
    if ! (cd "$dir/debs/partial" && apt-get download -qq "$p" 2>&1 |
      { grep -v "^W: Download is performed unsandboxed" >&2 || true; }; exit "${PIPESTATUS[0]}"); then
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
