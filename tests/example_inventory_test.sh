#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds examples/inventory with its Makefile and with its build.ninja,
# runs the command file under regina and compares the report; then checks
# that the dependency file makes both tools build again when an included
# file changes, and that make goes on when an included file is deleted and
# no longer included. The debug variant (make VARIANT=debug, built with
# -DINVENTORY_DEBUG_) builds beside the release one, shows its own report,
# and only it depends on the file its sections include.
#
#   example_inventory_test.sh MARLOVEN EXAMPLE_DIR
set -eu
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
example=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The caller's search paths and dependency file must not reach the tool.
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT SOURCE_DATE_EPOCH

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in make ninja regina; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (./dev installs it)"
done

includes=(defs.rxs lib/banner.rxs lib/stock.rxs lib/format.rxs)
# Sets the modification time of files to a fixed second, so that what is
# older than what never depends on how fast the steps run.
stamp() {
  local seconds=$1
  shift
  touch -d "@$seconds" "$@"
}
# make -q: 0 when the command file is up to date, 1 when it would be built.
make_q() {
  local rc=0
  make -q MARLOVEN_BIN="$marloven" >/dev/null 2>&1 || rc=$?
  echo "$rc"
}
run_report() {
  regina build/inventory.cmd stock.csv >report.txt 2>&1 || fail "the command file failed: $(cat report.txt)"
}

# --- make
cp -a "$example/." "$work/make"
cd "$work/make"
rm -rf build
make MARLOVEN_BIN="$marloven" >make.log 2>&1 || fail "make did not build: $(cat make.log)"
run_report
diff -u expected-report.txt report.txt || fail "the report differs"

stamp 1000000000 inventory.rxs "${includes[@]}"
stamp 1000000100 build/inventory.cmd build/inventory.cmd.d
[ "$(make_q)" = 0 ] || fail "make wants to build a command file newer than all its sources"
for file in "${includes[@]}"; do
  stamp 1000000200 "$file"
  [ "$(make_q)" = 1 ] || fail "make does not see that $file changed"
  stamp 1000000000 "$file"
done
stamp 1000000200 lib/format.rxs
make MARLOVEN_BIN="$marloven" >make.log 2>&1 || fail "make did not build again: $(cat make.log)"
[ "$(stat -c %Y build/inventory.cmd)" -gt 1000000200 ] || fail "make did not build again after lib/format.rxs changed"

# The debug variant: its own command file and dependency file, the release
# ones untouched.
release_before=$(cat build/inventory.cmd build/inventory.cmd.d)
make VARIANT=debug MARLOVEN_BIN="$marloven" >make.log 2>&1 ||
  fail "make VARIANT=debug did not build: $(cat make.log)"
grep -q -- '-DINVENTORY_DEBUG_' make.log || fail "the debug variant was not built with -DINVENTORY_DEBUG_"
regina build/debug/inventory.cmd stock.csv >report-debug.txt 2>&1 ||
  fail "the debug command file failed: $(cat report-debug.txt)"
diff -u expected-report-debug.txt report-debug.txt || fail "the debug report differs"
grep -q 'lib/debug.rxs' build/debug/inventory.cmd.d || fail "the debug variant does not depend on lib/debug.rxs"
grep -q 'debug' build/inventory.cmd.d build/inventory.cmd && fail "the release variant holds its debug sections"
[ "$release_before" = "$(cat build/inventory.cmd build/inventory.cmd.d)" ] ||
  fail "building the debug variant changed the release one"
[ "$(make_q)" = 0 ] || fail "the release variant is out of date after the debug build"
stamp 1000000000 lib/debug.rxs
stamp 1000000250 build/debug/inventory.cmd build/debug/inventory.cmd.d
[ "$(make -q VARIANT=debug MARLOVEN_BIN="$marloven" >/dev/null 2>&1; echo $?)" = 0 ] ||
  fail "make wants to build a debug command file newer than all its sources"
stamp 1000000300 lib/debug.rxs
[ "$(make_q)" = 0 ] || fail "a change to lib/debug.rxs makes make build the release variant"
[ "$(make -q VARIANT=debug MARLOVEN_BIN="$marloven" >/dev/null 2>&1; echo $?)" = 1 ] ||
  fail "make does not see that lib/debug.rxs of the debug variant changed"
make VARIANT=bogus MARLOVEN_BIN="$marloven" >make.log 2>&1 && fail "make accepted VARIANT=bogus"
grep -q 'VARIANT must be release or debug' make.log || fail "make VARIANT=bogus said: $(cat make.log)"

# The banner goes: its file is deleted and no longer included. The old
# dependency file still names it; its empty rule keeps make going.
sed -i -e '/call Banner/d' -e '/#include banner.rxs/d' inventory.rxs
rm lib/banner.rxs
make MARLOVEN_BIN="$marloven" >make.log 2>&1 || fail "make stopped on the deleted include: $(cat make.log)"
grep -q banner build/inventory.cmd.d && fail "the new dependency file still names the banner"
run_report
tail -n +3 expected-report.txt | diff -u - report.txt || fail "the report without banner differs"

# --- ninja, with the tool found on the PATH as the build file expects
cp -a "$example/." "$work/ninja"
cd "$work/ninja"
rm -rf build
mkdir "$work/bin"
ln -s "$marloven" "$work/bin/marloven"
export PATH="$work/bin:$PATH"
stamp 1000000000 inventory.rxs "${includes[@]}"
ninja >ninja.log 2>&1 || fail "ninja did not build: $(cat ninja.log)"
run_report
diff -u expected-report.txt report.txt || fail "the report built by ninja differs"
recorded=$(ninja -t deps build/inventory.cmd | sed -n 's/^    //p' | tr '\n' ' ')
[ "$recorded" = "inventory.rxs ${includes[*]} " ] || fail "ninja recorded the dependencies \"$recorded\""
stamp 1000000100 build/inventory.cmd
ninja -n | grep -q 'no work to do' || fail "ninja wants to build a command file newer than all its sources"
stamp 1000000200 lib/stock.rxs
ninja -n | grep -q 'MARLOVEN build/inventory.cmd' || fail "ninja does not see that lib/stock.rxs changed"
echo "example builds, runs and rebuilds with make and ninja"
