#!/usr/bin/env bash
# The game carries none of the tools' hooks: no symbol the hooks' library defines is in it.
#   no_tool_hooks_test.sh GAME TOOL_HOOKS_LIBRARY
set -uo pipefail
hooks=$(nm --defined-only -g "$2" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBR]/ { print $3 }' | sort -u)
[ -n "$hooks" ] || { echo "no symbols read from $2" >&2; exit 1; }
game=$(nm "$1" | awk '{ print $NF }' | sort -u)
carried=$(comm -12 <(echo "$hooks") <(echo "$game"))
if [ -n "$carried" ]; then
  echo "the game carries the tools' hooks:" >&2
  echo "$carried" | c++filt >&2
  exit 1
fi
echo "none of $(echo "$hooks" | wc -l) hook symbols in the game"
