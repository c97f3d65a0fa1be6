#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs that write the same output name at once: three valid and three
# invalid programs, ten rounds. Each run's check judges the text that run
# wrote: a valid program is accepted, an invalid one rejected at its own
# line (the "at" line and the editor's line name its own source), while
# the interpreter's messages name the output as given; the last run to end
# leaves a whole output of its own, and no run leaves a temporary file.
#
#   concurrent_runs_test.sh MARLOVEN
set -u
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-concurrent.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT MARLOVEN_LINE_MAP MARLOVEN_REXX
export SOURCE_DATE_EPOCH=1000000000 TZ=UTC LC_ALL=C MARLOVEN_DIAGNOSTICS=gnu
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

cd "$work" || exit 1
# Long enough that the runs overlap; bad$i.rxs has its unclosed quote on
# line 10000 + $i.
for i in 1 2 3; do
  awk -v i="$i" 'BEGIN { for (n = 1; n <= 20000; ++n) print "say '"'"'good " i " line " n "'"'"'" }' >"good$i.rxs"
  awk -v i="$i" 'BEGIN { for (n = 1; n <= 20000; ++n)
    if (n == 10000 + i) print "say '"'"'bad " i " never closed"; else print "say '"'"'bad " i " line " n "'"'"'" }' >"bad$i.rxs"
done
# Each program's output, from a run of its own.
for f in good1 good2 good3 bad1 bad2 bad3; do
  "$marloven" "$f.rxs" out.cmd >/dev/null 2>&1
  mv out.cmd "$f.cmd"
done

for round in 1 2 3 4 5 6 7 8 9 10; do
  for i in 1 2 3; do
    "$marloven" "good$i.rxs" out.cmd >"good$i.out" 2>"good$i.err" &
    "$marloven" "bad$i.rxs" out.cmd >"bad$i.out" 2>"bad$i.err" &
  done
  wait
  for i in 1 2 3; do
    [ -s "good$i.err" ] && fail "round $round, good$i: $(head -c 400 "good$i.err")"
    grep -qx '20,000 lines processed\.' "good$i.out" ||
      fail "round $round, good$i: stdout: $(tail -c 200 "good$i.out")"
    line=$((10000 + i))
    output_line=$((line + 8))
    expected="ERROR: RexxStart() returned Rc=-6 loading \"OUT.CMD\""$'\a'"
bad$i.rxs:$line: error: Error 6: Unmatched \"/*\" or quote
Error 6 running \"$work/out.cmd\", line $output_line: Unmatched \"/*\" or quote
Error 6.2: Unmatched single quote (')
    at BAD$i.RXS($line)"
    [ "$(cat "bad$i.err")" = "$expected" ] ||
      fail "round $round, bad$i: stderr: $(diff <(echo "$expected") "bad$i.err")"
  done
  whole=0
  for f in good1 good2 good3 bad1 bad2 bad3; do
    cmp -s "$f.cmd" out.cmd && whole=1
  done
  [ "$whole" = 1 ] || fail "round $round: out.cmd is no whole output of one run"
  left=$(find . -maxdepth 1 -name '.*' ! -name .)
  [ -z "$left" ] && continue
  fail "round $round: temporary files left: $left"
  rm -f .??*
done
exit $status
