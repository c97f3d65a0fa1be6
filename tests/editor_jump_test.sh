#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that an editor, reading the tool's messages with its default
# settings, goes to the source file and line of the error: Vim's quickfix
# list (`vim -es` with `:cfile`, the default errorformat) or Emacs's
# compilation mode (`emacs --batch`, the first error as `next-error` finds
# it). Build errors come from MARLOVEN_DIAGNOSTICS=gnu; a run-time error
# from running the output under regina, piped through `marloven --trace`.
# With "oorexx" last (run through tests/support/with_oorexx.sh), the same
# with Open Object Rexx: its check, and the output run by its `rexx`.
#
#   editor_jump_test.sh MARLOVEN vim|emacs SOURCE_DIR [oorexx]
set -u
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
editor=$2
src=$(cd "$3" && pwd)
interpreter=${4:-regina}
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-editor.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT MARLOVEN_LINE_MAP
export MARLOVEN_DIAGNOSTICS=gnu SOURCE_DATE_EPOCH=1000000000 TZ=UTC
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

case $editor in
  vim)
    vim=$(command -v vim || command -v vim.tiny) ||
      { echo "SKIP: Vim is not installed (CI installs vim-nox)"; exit 77; }
    ;;
  emacs)
    command -v emacs >/dev/null || { echo "SKIP: Emacs is not installed (CI installs emacs-nox)"; exit 77; }
    ;;
  *) echo "usage: editor_jump_test.sh MARLOVEN vim|emacs SOURCE_DIR"; exit 2 ;;
esac

# Where the editor goes first for error file $1/errors.txt, as FILE:LINE.
first_stop() {
  rm -f "$1/result"
  if [ "$editor" = vim ]; then
    (cd "$1" && "$vim" -es -u NONE -i NONE -N -c 'cfile errors.txt' \
      -c 'call writefile([expand("%:.") . ":" . line(".")], "result")' -c 'qa!') </dev/null >/dev/null 2>&1
  else
    emacs --batch -Q -l "$src/tests/editor_first_error.el" "$1/errors.txt" "$1/result" \
      </dev/null >/dev/null 2>&1
  fi
  cat "$1/result" 2>/dev/null
}

# Case $1: runs the tool in a fresh folder made by the function $2, keeps
# its standard error, and checks that the editor goes to $3 (FILE:LINE).
check_case() {
  local name=$1 make=$2 expected=$3 dir="$work/$1"
  mkdir -p "$dir/lib"
  (cd "$dir" && $make)
  local place
  place=$(first_stop "$dir")
  [ "$place" = "$expected" ] || fail "$name: $editor went to \"$place\", not $expected; the errors: $(cat "$dir/errors.txt")"
  [ -f "$dir/${expected%:*}" ] || fail "$name: $expected names no file"
}

main_including_calc() { printf 'say "main"\n#include Calc.rxs\nsay "after"\n' >main.rxs; }

if [ "$interpreter" = oorexx ]; then
  export MARLOVEN_REXX=$MARLOVEN_TEST_OOREXX_LIBRARY
  oorexx_command=$MARLOVEN_TEST_OOREXX_PREFIX/bin/rexx
fi

# The interpreter rejects line 4 of an included file found on INCLUDE (its
# name not in upper case, as the classic messages show it).
check_rejection() {
  main_including_calc
  printf '; the calculation\nx = 1\ny = x + 1\nsay "unclosed\n' >lib/Calc.rxs
  INCLUDE=lib "$marloven" main.rxs out.cmd >/dev/null 2>errors.txt
}
check_case check-rejection check_rejection lib/Calc.rxs:4
if [ "$interpreter" = oorexx ]; then
  grep -q '^Error 6 running .* line 14:  ' "$work/check-rejection/errors.txt" ||
    fail "check-rejection: not ooRexx's report: $(cat "$work/check-rejection/errors.txt")"
fi

# The other build errors come before the check: the interpreter plays no part.
if [ "$interpreter" = regina ]; then
# An "&&" two includes deep stops the run.
operator_error() {
  printf 'say 1\n#include lib/Outer.rxs\n' >main.rxs
  printf 'say "outer"\n#include Inner.rxs\n' >lib/Outer.rxs
  printf 'x = 1\n\ny = x && 1\n' >lib/Inner.rxs
  "$marloven" main.rxs out.cmd >/dev/null 2>errors.txt
}
check_case operator-error operator_error lib/Inner.rxs:3

# An unknown directive in an included file.
unknown_directive() {
  main_including_calc
  printf 'x = 1\n#pragma x\n' >lib/Calc.rxs
  INCLUDE=lib "$marloven" main.rxs out.cmd >/dev/null 2>errors.txt
}
check_case unknown-directive unknown_directive lib/Calc.rxs:2

# An include that names no file: the #include line is the place.
missing_include() {
  main_including_calc
  "$marloven" main.rxs out.cmd >/dev/null 2>errors.txt
}
check_case missing-include missing_include main.rxs:2

# An include in an included file names no file: the place is that
# #include line, in the including file.
missing_nested_include() {
  printf 'say 1\n#include lib/a.rxs\n' >main.rxs
  printf 'say 2\n\n\n\n#include b.rxs\n' >lib/a.rxs
  "$marloven" main.rxs out.cmd >/dev/null 2>errors.txt
}
check_case missing-nested-include missing_nested_include lib/a.rxs:5
fi

# A "do" without its "end": Regina names the END FILE marker of the main
# file, a line the tool wrote itself; the place is the main file's last line.
if [ "$interpreter" = regina ]; then
incomplete_do() {
  main_including_calc
  printf 'do i = 1 to 3\n  say i\n' >>main.rxs
  printf 'x = 1\n' >lib/Calc.rxs
  INCLUDE=lib "$marloven" main.rxs out.cmd >/dev/null 2>errors.txt
}
check_case incomplete-do incomplete_do main.rxs:5
fi

# A run-time error in an included routine, traced back: the output run by
# regina, or by ooRexx's own command.
run_time_error() {
  printf 'say "Computing"\ncall Compute\nexit\n#include Calc.rxs\n' >main.rxs
  printf "/* the calculation */\nCompute:\n  x = 1\n  y = x + 'a'\n  return\n" >lib/Calc.rxs
  MARLOVEN_LINE_MAP=out.map INCLUDE=lib "$marloven" main.rxs out.cmd >build.log 2>&1 ||
    fail "run-time-error: the build failed: $(cat build.log)"
  ${oorexx_command:-regina} ./out.cmd 2>&1 >/dev/null | "$marloven" --trace out.map >errors.txt
}
if [ "$interpreter" = oorexx ] || command -v regina >/dev/null; then
  check_case run-time-error run_time_error lib/Calc.rxs:4
  grep -qE "^lib/Calc.rxs:4: error: Error 41: Bad arithmetic conversion\.?\$" "$work/run-time-error/errors.txt" ||
    fail "run-time-error: no error line for the source: $(cat "$work/run-time-error/errors.txt")"
else
  fail "regina is not installed (./dev installs it)"
fi

[ $status -eq 0 ] && echo "$editor goes to the source line of each error ($interpreter)"
exit $status
