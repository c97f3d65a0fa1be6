#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built tool where its syntax check's child process is tried: a
# current folder deeper than PATH_MAX, and an interpreter stuck for ever
# (Regina waiting on a FIFO as its message file) while the tool is ended by
# SIGINT, SIGTERM, SIGHUP or SIGKILL. The check must work in the deep
# folder, and the stuck child must end with the tool.
#
#   check_process_test.sh MARLOVEN
set -u
set -m  # background runs get their own process group and keep SIGINT
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-check-process.XXXXXX")
trap 'rm -rf "$work"' EXIT  # GNU rm removes trees of any depth
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT MARLOVEN_REXX MARLOVEN_DIAGNOSTICS
export SOURCE_DATE_EPOCH=1000000000 TZ=UTC LC_ALL=C
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# 1. A current folder of 25 levels of 200 characters: getcwd cannot name it.
long=$(printf 'd%.0s' $(seq 200))
mkdir "$work/deep"
(
  cd "$work/deep" || exit 1
  for _ in $(seq 25); do mkdir "$long" && cd "$long" || exit 1; done
  printf 'say "fine"\n' >good.rxs
  printf 'say "start"\nsay "never closed\n' >bad.rxs
  "$marloven" good.rxs good.cmd >/dev/null 2>good.err
  echo "good $?"
  "$marloven" bad.rxs bad.cmd >/dev/null 2>bad.err
  echo "bad $?"
  cat good.err bad.err
) >"$work/deep.log" 2>&1
grep -qx "good 0" "$work/deep.log" || fail "deep folder, valid program: $(cat "$work/deep.log")"
grep -qx "bad 250" "$work/deep.log" || fail "deep folder, rejected program: $(cat "$work/deep.log")"
grep -qx "    at BAD.RXS(2)" "$work/deep.log" || fail "deep folder: no source line: $(cat "$work/deep.log")"

# The check's child of the tool run $1, once it waits; empty if none came.
check_child() {
  local child
  for _ in $(seq 500); do
    child=$(ps -o pid= --ppid "$1" | tr -d ' ' | head -n 1)
    if [ -n "$child" ] && [ "$(readlink "/proc/$child/fd/0")" = /dev/null ]; then
      echo "$child"
      return
    fi
    sleep 0.01
  done
}

# Whether process $1 still runs (a zombie has ended).
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

# 2. A stuck check, no time limit, and the tool ended by a signal.
mkdir "$work/stuck" "$work/stuck/messages"
mkfifo "$work/stuck/messages/de.mtb"
printf 'say "start"\nsay "never closed\n' >"$work/stuck/main.rxs"
for signal in INT TERM HUP KILL; do
  cd "$work/stuck" || exit 1
  MARLOVEN_CHECK_TIMEOUT=0 REGINA_LANG=de REGINA_LANG_DIR=messages \
    "$marloven" main.rxs out.cmd >/dev/null 2>&1 &
  tool=$!
  child=$(check_child "$tool")
  if [ -z "$child" ]; then
    fail "SIG$signal: the check's child did not start"
    kill -KILL "$tool" 2>/dev/null
    wait "$tool" 2>/dev/null
    continue
  fi
  sleep 0.2  # into the interpreter, which waits on the FIFO
  kill "-$signal" "$tool"
  wait "$tool" 2>/dev/null
  for _ in $(seq 500); do alive "$child" || break; sleep 0.01; done
  if alive "$child"; then
    fail "SIG$signal: the check's child $child outlived the tool"
    kill -KILL "$child" 2>/dev/null
  fi
done
[ $status -eq 0 ] && echo "the check works in a deep folder and ends with the tool"
exit $status
