#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a program with the make, ninja and CMake recipes the README shows:
# the output's folder is made, the option written with "$$" reaches the
# tool (a one-line comment is kept), a change to an included file builds
# the output again, a build that succeeds shows nothing of the tool's
# standard output (banner, Processing lines, summary) and one that fails
# shows its error.
#
#   build_recipes_test.sh MARLOVEN
set -u
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT MARLOVEN_DIAGNOSTICS MARLOVEN_LINE_MAP
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
for tool in make ninja cmake; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./dev installs it)"; exit 77; }
done
mkdir "$work/bin"
ln -s "$marloven" "$work/bin/marloven"
export PATH="$work/bin:$PATH"

# A fresh project in folder $1.
make_project() {
  mkdir -p "$1/lib"
  printf '#include util.rxs\nsay "main" /* kept */\n' >"$1/prog.rxs"
  printf 'say "util"\n' >"$1/lib/util.rxs"
}

# Fails when build log $2 of recipe $1 shows any of the tool's standard output.
check_quiet() {
  if grep -E 'MARLOVEN\.EXE|Processing:|lines processed' "$2" >/dev/null; then
    fail "$1 shows the tool's standard output: $(cat "$2")"
  fi
}

# Checks the build in folder $1 (a recipe named $2), output $3; $4 builds again.
check_build() {
  local dir=$1 name=$2 out=$3 build=$4
  [ -f "$out" ] || { fail "$name wrote no $out"; return; }
  grep -q '/\* kept \*/' "$out" || fail "$name lost the \$LeaveComments option"
  sleep 1.1  # a newer time stamp than the output's, on any file system
  printf 'say "util, changed"\n' >"$dir/lib/util.rxs"
  (cd "$dir" && eval "$build") >"$dir/rebuild.log" 2>&1 || fail "$name failed again: $(cat "$dir/rebuild.log")"
  grep -q 'util, changed' "$out" || fail "$name did not build again after an included file changed"
  check_quiet "$name" "$dir/rebuild.log"
  # An error still reaches the build's log.
  sleep 1.1
  printf '#include missing.rxs\n' >"$dir/lib/util.rxs"
  if (cd "$dir" && eval "$build") >"$dir/failed.log" 2>&1; then
    fail "$name built a program whose include is missing"
  fi
  grep -q 'ERROR: Can open the input file "MISSING.RXS"' "$dir/failed.log" ||
    fail "$name does not show the tool's error: $(cat "$dir/failed.log")"
}

# make, with the rule as the README has it.
make_project "$work/make"
cat >"$work/make/Makefile" <<'MAKE'
MARLOVEN_BIN ?= marloven
.DELETE_ON_ERROR:

build/prog.cmd: prog.rxs
	@mkdir -p $(@D)
	INCLUDE=lib DEPENDENCIES_OUTPUT=$@.d $(MARLOVEN_BIN) $< $@ '$$LeaveComments' >/dev/null

-include build/prog.cmd.d
MAKE
(cd "$work/make" && make) >"$work/make.log" 2>&1 || fail "make failed: $(cat "$work/make.log")"
check_quiet make "$work/make.log"
check_build "$work/make" make "$work/make/build/prog.cmd" make

# ninja.
make_project "$work/ninja"
cat >"$work/ninja/build.ninja" <<'NINJA'
rule marloven
  command = INCLUDE=lib DEPENDENCIES_OUTPUT=$out.d marloven $in $out '$$LeaveComments' >/dev/null
  depfile = $out.d
  deps = gcc
  description = MARLOVEN $out

build build/prog.cmd: marloven prog.rxs
NINJA
(cd "$work/ninja" && ninja) >"$work/ninja.log" 2>&1 || fail "ninja failed: $(cat "$work/ninja.log")"
check_quiet ninja "$work/ninja.log"
check_build "$work/ninja" ninja "$work/ninja/build/prog.cmd" ninja

# CMake, with each generator that reads a DEPFILE.
for generator in Ninja "Unix Makefiles"; do
  dir="$work/cmake-${generator// /-}"
  make_project "$dir"
  cat >"$dir/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(prog NONE)
set(prog_cmd ${CMAKE_CURRENT_BINARY_DIR}/prog.cmd)
add_custom_command(
  OUTPUT ${prog_cmd}
  COMMAND ${CMAKE_COMMAND} -E env INCLUDE=${CMAKE_CURRENT_SOURCE_DIR}/lib
          DEPENDENCIES_OUTPUT=${prog_cmd}.d
          sh -c "exec \"$0\" \"$@\" >/dev/null"
          marloven ${CMAKE_CURRENT_SOURCE_DIR}/prog.rxs ${prog_cmd} $LeaveComments
  DEPENDS prog.rxs
  DEPFILE ${prog_cmd}.d
  VERBATIM)
add_custom_target(prog ALL DEPENDS ${prog_cmd})
CMAKE
  cmake -S "$dir" -B "$dir/b" -G "$generator" >"$dir.configure.log" 2>&1 ||
    fail "CMake ($generator) could not configure: $(cat "$dir.configure.log")"
  cmake --build "$dir/b" >"$dir.log" 2>&1 || fail "CMake ($generator) failed: $(cat "$dir.log")"
  check_quiet "CMake ($generator)" "$dir.log"
  check_build "$dir" "CMake ($generator)" "$dir/b/prog.cmd" "cmake --build b"
done

# The commands built with here are the README's.
readme="$(dirname "$0")/../README.md"
for line in \
  "	INCLUDE=lib DEPENDENCIES_OUTPUT=\$@.d \$(MARLOVEN_BIN) \$< \$@ '\$\$LeaveComments' >/dev/null" \
  "  command = INCLUDE=lib DEPENDENCIES_OUTPUT=\$out.d marloven \$in \$out '\$\$LeaveComments' >/dev/null" \
  '          sh -c "exec \"$0\" \"$@\" >/dev/null"'; do
  grep -qxF -- "$line" "$readme" || fail "the README has no line: $line"
done

[ $status -eq 0 ] && echo "the make, ninja and CMake recipes build and build again"
exit $status
