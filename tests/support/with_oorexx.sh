#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test command that uses Open Object Rexx, or reports it as skipped
# (exit 77) when no ooRexx library is given.
#
#   with_oorexx.sh --library=LIBRARY COMMAND [ARG ...]
#
# ooRexx's library starts a helper daemon, rxapi, on first use; it outlives
# its caller and talks through a socket in $XDG_RUNTIME_DIR, else $TMPDIR,
# else /tmp. So the command gets a private TMPDIR (and no XDG_RUNTIME_DIR),
# and the daemon it started there is stopped afterwards, by the pid that
# holds the lock file in that folder. The command also gets:
#   MARLOVEN_TEST_OOREXX_LIBRARY  the library, absolute
#   MARLOVEN_TEST_OOREXX_PREFIX   the folder above the library's folder
#   LD_LIBRARY_PATH               the library's folder first
set -u
case "${1:-}" in
  --library=*) library=${1#--library=} ;;
  *) echo "usage: with_oorexx.sh --library=LIBRARY COMMAND [ARG ...]" >&2; exit 2 ;;
esac
shift
if [ -z "$library" ] || [ ! -f "$library" ]; then
  echo "SKIPPED: no ooRexx library (configure with -DMARLOVEN_OOREXX_LIBRARY=/path/to/librexx.so.4)"
  exit 77
fi
library=$(cd "$(dirname "$library")" && pwd)/$(basename "$library")
libdir=$(dirname "$library")

# ooRexx uses the folder only when its name is shorter than 80 characters.
base=${TMPDIR:-/tmp}
[ ${#base} -gt 40 ] && base=/tmp
private=$(mktemp -d "$base/mrx.XXXXXX")

# The pid that holds the POSIX lock on FILE, from /proc/locks.
lock_holder() {
  local dev ino major minor
  read -r dev ino < <(stat -c '%d %i' "$1") || return
  major=$(((dev >> 8) & 0xfff))
  minor=$(((dev & 0xff) | ((dev >> 12) & 0xfff00)))
  awk -v want="$(printf '%02x:%02x:%d' "$major" "$minor" "$ino")" \
    '$2 == "POSIX" && $6 == want { print $5 }' /proc/locks | head -n 1
}

# Whether process PID runs (a zombie has ended).
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

stop_rxapi() {
  local lock pid
  for lock in "$private"/.ooRexx-*.lock; do
    [ -e "$lock" ] || continue
    pid=$(lock_holder "$lock")
    [ -n "$pid" ] || continue
    case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in */rxapi) ;; *) continue ;; esac
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.05; done
    alive "$pid" && kill -KILL "$pid" 2>/dev/null
  done
}
trap 'stop_rxapi; rm -rf "$private"' EXIT

env -u XDG_RUNTIME_DIR TMPDIR="$private" \
  MARLOVEN_TEST_OOREXX_LIBRARY="$library" MARLOVEN_TEST_OOREXX_PREFIX="$(dirname "$libdir")" \
  LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$@"
