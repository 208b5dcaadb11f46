#!/usr/bin/env bash
# The shared library as its users' programs see it: its soname, only mxm_ symbols exported
# (every function of the header among them), and nothing linked but the C and C++ runtimes.
#   shared_library_test.sh LIBMXM.so HEADER
set -uo pipefail
library=$1
header=$2
fail() { echo "$library: $*" >&2; exit 1; }
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libmxm.so.0 ] || fail "soname is '$soname', not libmxm.so.0"
exported=$(nm -D --defined-only "$library" | awk 'NF == 3 { print $3 }' | sort -u)
[ -n "$exported" ] || fail "exports nothing"
others=$(echo "$exported" | grep -v '^mxm_')
[ -z "$others" ] || fail "exports more than mxm_: $(echo "$others" | head -5 | tr '\n' ' ')"
declared=$(grep -oE '\bmxm_[a-z0-9_]+\(' "$header" | tr -d '(' | sort -u)
missing=$(comm -23 <(echo "$declared") <(echo "$exported"))
[ -z "$missing" ] || fail "does not export $(echo "$missing" | tr '\n' ' ')"
needed=$(objdump -p "$library" | awk '$1 == "NEEDED" { print $2 }')
for n in $needed; do
  case "$n" in
    libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*) ;;
    libasan.so.*|libubsan.so.*|libtsan.so.*) ;;  # the sanitizer builds' runtimes
    *) fail "needs $n" ;;
  esac
done
echo "$soname exports the $(echo "$exported" | wc -l) functions of the header and needs only $(echo $needed)"
