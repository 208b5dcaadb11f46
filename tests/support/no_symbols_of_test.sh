#!/usr/bin/env bash
# An executable carries nothing of some static libraries: no symbol they define is in it.
#   no_symbols_of_test.sh EXECUTABLE WHAT LIBRARY...
# WHAT names the libraries in the messages ("importer").
set -uo pipefail
program=$1
what=$2
shift 2
defined=$(for library in "$@"; do
  nm --defined-only -g "$library" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBR]/ { print $3 }'
done | sort -u)
[ -n "$defined" ] || { echo "no symbols read from $*" >&2; exit 1; }
held=$(nm "$program" 2>/dev/null | awk '{ print $NF }' | sort -u)
[ -n "$held" ] || { echo "no symbols read from $program" >&2; exit 1; }
carried=$(comm -12 <(echo "$defined") <(echo "$held"))
if [ -n "$carried" ]; then
  echo "$program carries $what symbols:" >&2
  echo "$carried" | c++filt | head -20 >&2
  exit 1
fi
echo "none of $(echo "$defined" | wc -l) $what symbols in $program"
