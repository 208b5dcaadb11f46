#!/usr/bin/env bash
# Prints apt's entries for this machine's Debian archive (not the security or third-party
# archives unless asked) in deb822 form, with their Types set to TYPE.
#   debian_sources.sh deb|deb-src [all]
# "all" keeps every entry signed by Debian's archive key (the security archive too).
# Comments (such as the snapshot a mirror stands for) are kept with their entry.
set -euo pipefail
type=$1
which=${2:-main}
shopt -s nullglob
found=0
for file in /etc/apt/sources.list.d/*.sources; do
  case $file in *brackleton*) continue ;; esac
  # One entry per paragraph: keep those whose Types include "deb" and whose URIs are Debian's.
  if awk -v type="$type" -v which="$which" '
    function flush() {
      if (n > 0 && binary && (debian || (which == "all" && signed))) {
        for (i = 1; i <= n; i++) print lines[i]
        print ""
        printed = 1
      }
      n = 0; binary = 0; debian = 0; signed = 0
    }
    /^[[:space:]]*$/ { flush(); next }
    {
      line = $0
      if (tolower($1) == "types:") {
        for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
        line = "Types: " type
      }
      if (tolower($1) == "uris:" && $0 ~ /\/debian\/?$/) debian = 1
      if (tolower($1) == "signed-by:" && $0 ~ /debian-archive-keyring/) signed = 1
      lines[++n] = line
    }
    END { flush(); exit printed ? 0 : 1 }
  ' "$file"; then
    found=1
  fi
done
# The one-line format, for machines that still use it.
if [ -r /etc/apt/sources.list ]; then
  while read -r kind rest; do
    [ "$kind" = deb ] || continue
    case $rest in
      *"/debian "* | *"/debian/ "*) ;;
      *) [ "$which" = all ] && [[ $rest == *debian* ]] || continue ;;
    esac
    echo "# from /etc/apt/sources.list"
    read -r uri suite components <<<"$rest"
    printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$type" "$uri" "$suite" "$components"
    found=1
  done < <(sed 's/\[[^]]*\]//' /etc/apt/sources.list)
fi
[ "$found" = 1 ] || { echo "debian_sources.sh: no Debian archive among apt's sources" >&2; exit 1; }
