#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one end-to-end case: the tool in a fresh copy of the case's input
# tree, with a clean environment, compared byte for byte with what the case
# expects.
#
#   run_case.sh MARLOVEN CASE_DIR          check
#   UPDATE=1 run_case.sh MARLOVEN CASE_DIR rewrite the expectations
#
# A case folder holds:
#   args      the arguments, one a line
#   env       optional KEY=VALUE lines added to the environment
#   pass      optional names of variables passed on from the test's own
#             environment, one a line (only those that are set)
#   requires  optional, one a line: "oorexx" runs the case through
#             tests/support/with_oorexx.sh (skipped without ooRexx);
#             "native" skips it where the tests run under an emulator
#             (MARLOVEN_TEST_EMULATED=1), for a case in which the tool
#             starts a program of its own, which would run outside it
#   stdin     optional standard input
#   setup     optional shell script run in the work folder before the tool;
#             its exit code 77 (with a line saying why) skips the case
#   input/    the tree the tool runs in
#   expected/ the files the run must leave, compared byte for byte
#   stdout, stderr, rc   what the run must print and return (the work
#                        folder shown as <WORK>)
#   absent    optional list of files the run must not leave
set -u
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=$(cd "$2" && pwd)
if [ "${MARLOVEN_TEST_EMULATED:-}" = 1 ] && [ -f "$case_dir/requires" ] &&
  grep -qx native "$case_dir/requires"; then
  echo "SKIP: the tool starts a program of its own here, which would run outside the emulator"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-e2e.XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/run"
[ -d "$case_dir/input" ] && cp -a "$case_dir/input/." "$work/run/"
cd "$work/run"
if [ -f "$case_dir/setup" ]; then
  bash "$case_dir/setup"
  # A setup that cannot make what the case needs here skips it.
  setup_status=$?
  [ "$setup_status" = 77 ] && exit 77
fi

args=()
if [ -f "$case_dir/args" ]; then
  while IFS= read -r line || [ -n "$line" ]; do args+=("$line"); done <"$case_dir/args"
fi
envs=(PATH=/usr/bin:/bin TZ=UTC LC_ALL=C SOURCE_DATE_EPOCH=1000000000)
if [ -f "$case_dir/env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do [ -n "$line" ] && envs+=("$line"); done <"$case_dir/env"
fi
# A sanitizer build is only checked when its options reach the tool.
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -n "${!name:-}" ] && envs+=("$name=${!name}")
done
# Variables of the test's own environment the case passes on, when set.
if [ -f "$case_dir/pass" ]; then
  while IFS= read -r name || [ -n "$name" ]; do
    [ -n "$name" ] && [ -n "${!name:-}" ] && envs+=("$name=${!name}")
  done <"$case_dir/pass"
fi
stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin="$case_dir/stdin"

env -i "${envs[@]}" "$marloven" "${args[@]}" <"$stdin" >"$work/stdout" 2>"$work/stderr"
echo $? >"$work/rc"
# The work folder differs from run to run: show it as <WORK>.
for part in stdout stderr; do
  sed -i "s|$work/run|<WORK>|g" "$work/$part"
done
# Inputs are compared only where the case expects them; drop what it does not.
if [ -n "${UPDATE:-}" ]; then
  cp "$work/stdout" "$case_dir/stdout"
  cp "$work/stderr" "$case_dir/stderr"
  cp "$work/rc" "$case_dir/rc"
  if [ -d "$case_dir/expected" ]; then
    (cd "$case_dir/expected" && find . -type f) | while read -r f; do
      if [ -f "$work/run/$f" ]; then cp "$work/run/$f" "$case_dir/expected/$f"; else rm -f "$case_dir/expected/$f"; fi
    done
  fi
  echo "updated $(basename "$case_dir")"
  exit 0
fi

status=0
for part in stdout stderr rc; do
  if ! cmp -s "$case_dir/$part" "$work/$part"; then
    echo "--- $part differs:"
    diff -a "$case_dir/$part" "$work/$part" | head -40
    status=1
  fi
done
if [ -d "$case_dir/expected" ]; then
  while read -r f; do
    if [ ! -f "$work/run/$f" ]; then
      echo "--- missing output file $f"
      status=1
    elif ! cmp -s "$case_dir/expected/$f" "$work/run/$f"; then
      echo "--- $f differs:"
      diff -a "$case_dir/expected/$f" "$work/run/$f" | head -40
      status=1
    fi
  done < <(cd "$case_dir/expected" && find . -type f | sort)
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r f; do
    if [ -e "$work/run/$f" ]; then echo "--- $f must not exist"; status=1; fi
  done <"$case_dir/absent"
fi
exit $status
