#!/usr/bin/env bash
# fetch_corpus.sh [DIR]: the real-song corpus, XM, MOD and S3M songs that other people wrote,
# taken from Debian packages that ship them. Each package is fetched with apt-get download into
# DIR/debs (default build/cache/corpus) once and unpacked with dpkg-deb -x (nothing is
# installed). The XM packages' .xm files are copied to DIR/xm as SONG@PACKAGE.xm; the other
# packages' files are sorted by their contents, whatever their names say, into DIR/mod,
# DIR/s3m (and DIR/xm) as SONG@PACKAGE.mod, .s3m, .xm. Prints the songs' paths.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build/cache/corpus}

packages=(pekka-kana-2-data flobopuyo rafkill-data vodovod solarwolf ri-li-data njam-data gemdropx
  dodgindiamond2 vor criticalmass-data ceferino-data ballz-data fb-music-high)
# Packages whose songs are mostly MOD and S3M.
sorted_packages=(bugsquish circuslinux-data freedroid-data madbomber-data open-invaders-data
  tecnoballz-data gl-117-data pachi-data)

mkdir -p "$dir/debs" "$dir/xm" "$dir/mod" "$dir/s3m"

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
# song_name FILE: the file's name without the extension (or the "mod." in front).
song_name() {
  local name
  name=$(basename "$1")
  case "$(echo "$name" | tr '[:upper:]' '[:lower:]')" in
  mod.*) echo "${name:4}" ;;
  *.*) echo "${name%.*}" ;;
  *) echo "$name" ;;
  esac
}

fetch() {
  local p=$1
  compgen -G "$dir/debs/${p}_*.deb" >/dev/null && return 0
  # Into a directory of its own first, so an interrupted download leaves nothing behind.
  rm -rf "$dir/debs/partial" && mkdir -p "$dir/debs/partial"
  if ! download "$p" && ! { refresh_lists && download "$p"; }; then
    echo "fetch_corpus: cannot download $p" >&2
    exit 1
  fi
  mv "$dir/debs/partial/"*.deb "$dir/debs/"
  rmdir "$dir/debs/partial"
}

for p in "${packages[@]}"; do
  fetch "$p"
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
for p in "${sorted_packages[@]}"; do
  fetch "$p"
  # Sorted once: a mark in each folder says so, as a package may hold no song of some format.
  if [ ! -e "$dir/xm/.sorted@$p" ] || [ ! -e "$dir/mod/.sorted@$p" ] || [ ! -e "$dir/s3m/.sorted@$p" ]; then
    unpacked=$(mktemp -d)
    dpkg-deb -x "$dir/debs/${p}_"*.deb "$unpacked"
    find "$unpacked" -type f -print0 | sort -z | while IFS= read -r -d '' f; do
      k=$(tools/corpus/module_kind.sh "$f")
      if [ -n "$k" ]; then cp "$f" "$dir/$k/$(song_name "$f")@$p.$k"; fi
    done
    rm -rf "$unpacked"
    touch "$dir/xm/.sorted@$p" "$dir/mod/.sorted@$p" "$dir/s3m/.sorted@$p"
  fi
done
find "$dir/xm" "$dir/mod" "$dir/s3m" -type f -name '*@*' ! -name '.*' | sort
