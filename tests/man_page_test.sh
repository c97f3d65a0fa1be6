#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the manual page: groff (and mandoc, where installed) formats it
# without a single warning, man shows it, its title names this version and
# a date, and it documents every built-in symbol, option, environment
# variable and exit code that the code has.
#
#   man_page_test.sh SOURCE_DIR VERSION
set -u
src=$(cd "$1" && pwd)
version=$2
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
if command -v mandoc >/dev/null; then
  warnings=$(mandoc -Tlint -Wstyle "$page" 2>&1) || fail "mandoc -Tlint warns: $warnings"
else
  echo "note: mandoc is not installed, so its stricter check was left out"
fi
title=$(grep -m1 '^\.TH ' "$page")
grep -qE '^\.TH MARLOVEN 1 [0-9]{4}-[0-9]{2}-[0-9]{2} "marloven '"${version//./\\.}"'" ' <<<"$title" ||
  fail "the title line names no date or not version $version: $title"
grep -qxF "$version" "$page" || fail "the page does not give the version $version of {MarlovenVersion}"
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
  $(grep -o '"{[A-Za-z_]*}"' "$src/defines/substitution.cc" | sed 's/^"//; s/"$//')
check option "$(section OPTIONS)" ".B \\%NAME" \
  $(grep -o '{"\$[A-Za-z]*"' "$src/driver/command_line.cc" | sed 's/^{"//; s/"$//')
check variable "$(section ENVIRONMENT)" ".B NAME" \
  $(grep -o 'GetEnvironment("[A-Z_]*"' "$src/driver/command_line.cc" | sed 's/.*("//; s/"$//') TZ
check "exit code" "$(section "EXIT STATUS")" ".B NAME" \
  $(grep -oE '= [0-9]+,' "$src/platform/exit_codes.h" | tr -dc '0-9\n')
[ $status -eq 0 ] && echo "the manual page formats cleanly and describes everything"
exit $status
