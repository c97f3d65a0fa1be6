#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the manual page: groff formats it without a single warning, man
# shows it, and it documents every built-in symbol, option, environment
# variable and exit code that the code has.
#
#   man_page_test.sh SOURCE_DIR
set -u
src=$(cd "$1" && pwd)
page=$src/docs/marloven.1
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

if ! command -v groff >/dev/null; then
  echo "SKIP: groff is not installed, so the manual page cannot be checked (./dev installs it)"
  exit 77
fi
warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"
if command -v man >/dev/null; then
  errors=$(mktemp)
  shown=$(MANWIDTH=80 man -l "$page" 2>"$errors") || fail "man -l failed"
  [ -s "$errors" ] && fail "man -l warns: $(cat "$errors")"
  rm -f "$errors"
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" NOTES; do
    grep -q "^$heading\$" <<<"$shown" || fail "man -l shows no $heading section"
  done
fi

# The lines of section $1 of the page.
section() { awk -v name="$1" '/^\.SH/ { on = ($0 == ".SH " name) ; next } on' "$page"; }

# Each list is read from the code; an empty one means the code changed form
# and this test must follow it.
check() {
  local what=$1 text=$2 form=$3
  shift 3
  [ $# -gt 0 ] || fail "no ${what}s found in the code"
  for name in "$@"; do
    grep -qxF "${form/NAME/$name}" <<<"$text" || fail "the $what $name is not described"
  done
}
check "built-in symbol" "$(section DESCRIPTION)" ".B NAME" \
  $(grep -o '{"{[A-Za-z_]*}"' "$src/defines/substitution.cc" | sed 's/^{"//; s/"$//')
check option "$(section OPTIONS)" ".B \\%NAME" \
  $(grep -o '{"\$[A-Za-z]*"' "$src/driver/run.cc" | sed 's/^{"//; s/"$//')
check variable "$(section ENVIRONMENT)" ".B NAME" \
  $(grep -o 'GetEnvironment("[A-Z_]*"' "$src/driver/run.cc" | sed 's/.*("//; s/"$//') TZ
check "exit code" "$(section "EXIT STATUS")" ".B NAME" \
  $(grep -oE '= [0-9]+,' "$src/platform/exit_codes.h" | tr -dc '0-9\n')
[ $status -eq 0 ] && echo "the manual page formats cleanly and describes everything"
exit $status
