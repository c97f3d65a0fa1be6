#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks where the usage screen waits for ENTER: never when standard input
# is a pipe that stays open (under make, in a pipeline), and still when
# standard input and standard error are a terminal (here a pseudo-terminal
# that `script` runs the tool in).
#
#   usage_pause_test.sh MARLOVEN
set -u
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-pause.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# Waits up to 20 seconds for file $1 to hold a line matching $2; returns 1
# if it never does.
wait_for() {
  for _ in $(seq 200); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

cd "$work"

# A pipe that stays open, its writer never closing it: the tool must not
# wait for its end or a line feed. (timeout only ends a hang; it measures
# nothing.)
mkfifo open-pipe
exec 4<>open-pipe
timeout 30 "$marloven" <open-pipe >pipe.out 2>pipe.err
rc=$?
[ $rc = 255 ] || fail "with a pipe as input the usage screen ended with $rc, not 255 at once"
grep -q "VALID OPTIONS" pipe.out || fail "with a pipe as input the option help is missing"

if ! command -v script >/dev/null; then
  echo "SKIP: script (util-linux) is not installed, so no pseudo-terminal can be made"
  exit 77
fi
# Where no pseudo-terminal can be made (a minimal chroot without /dev/pts),
# script fails at once: the checks in a terminal are skipped then, instead
# of each waiting for a tool that never started.
: >probe.in
if ! timeout 30 script -qec true probe.log <probe.in >probe.out 2>&1; then
  echo "SKIP: script cannot make a pseudo-terminal here: $(head -1 probe.out)"
  exit 77
fi
# The same pipe inside a terminal: standard error is a terminal, standard
# input is not, so no one can answer and the tool goes on.
mkfifo keys
exec 3<>keys
# (The log's first line holds the command: an exit code is "rc=" and digits.)
script -qfec "'$marloven' <open-pipe; echo rc=\$?" piped.log <&3 >piped.screen 2>&1 &
pids+=($!)
wait_for piped.log "rc=[0-9]" || fail "in a terminal with a pipe as input the tool did not end"
grep -q "rc=255" piped.log || fail "in a terminal with a pipe as input: $(tail -1 piped.log)"

# In the terminal with nothing typed: the prompt shows and the option help
# that follows the wait does not.
script -qfec "'$marloven'; echo rc=\$?" tty.log <&3 >tty.screen 2>&1 &
pids+=($!)
wait_for tty.log "Press ENTER to continue" || fail "no prompt in the terminal: $(cat tty.log)"
sleep 1
grep -q "VALID OPTIONS" tty.log && fail "in a terminal the tool went on without waiting for ENTER"
grep -q "rc=[0-9]" tty.log && fail "in a terminal the tool ended without waiting for ENTER"
printf '\n' >&3
wait_for tty.log "rc=255" || fail "ENTER did not end the wait: $(tail -3 tty.log)"
grep -q "VALID OPTIONS" tty.log || fail "in a terminal the option help is missing after ENTER"
exec 3>&- 4>&-

[ $status -eq 0 ] && echo "the usage screen waits in a terminal and nowhere else"
exit $status
