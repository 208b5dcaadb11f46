#!/usr/bin/env bash
# usage_test.sh COMPARE_OPENMPT: the command's exit codes and usage text on what it is given.
set -u
tool=$1
failures=0
# expect CODE STREAM(stdout|stderr) TEXT ARGS...: exit CODE, and TEXT in that stream.
expect() {
  local code=$1 stream=$2 text=$3
  shift 3
  local out err got
  out=$(mktemp) err=$(mktemp)
  "$tool" "$@" >"$out" 2>"$err"
  got=$?
  if [ "$got" -ne "$code" ] || ! grep -q -- "$text" "$([ "$stream" = stdout ] && echo "$out" || echo "$err")"; then
    echo "compare_openmpt $*: exit $got (expected $code), $stream lacks \"$text\"" >&2
    failures=$((failures + 1))
  fi
  rm -f "$out" "$err"
}
expect 0 stdout "^usage: compare_openmpt" --help
expect 0 stdout "^usage: compare_openmpt" --all --help
expect 2 stderr "nothing to compare"
expect 2 stderr "^usage: compare_openmpt" --all
expect 2 stderr "unknown option --bogus" --bogus
expect 2 stderr "--seconds takes" --seconds
expect 2 stderr "--seconds takes" --seconds ten --generated
expect 2 stderr "--seconds takes" --seconds 0 --generated
expect 2 stderr "--trace takes" --trace flow 0 1
expect 2 stderr "--trace takes" --trace flow 0 x 1
expect 2 stderr "--trace looks at one row" --trace flow 0 1 1 --generated
expect 2 stderr "cannot read the file" /nonexistent/song.xm
expect 0 stdout "tick 0: ours" --trace flow 0 1 1
# The format comes from the bytes: a module mxm import does not read is named, whatever its name.
other=$(mktemp --suffix=.mod)
{ printf 'IMPM'; head -c 252 /dev/zero; } >"$other"
expect 2 stderr "an Impulse Tracker module: mxm import reads XM, MOD and S3M" "$other"
rm -f "$other"
exit $((failures > 0))
