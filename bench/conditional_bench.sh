#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times conditional sections on the benchmark's 1M-line workload (no
# definitions, names of varied first letters), with marloven's check
# stopping at the first line so that the times are the preprocessing's:
#
#   plain       the workload as it is, no conditional line
#   before      the same with another build (the code before a change), if given
#   active      the workload with 90 % of its code lines inside
#               "#if BENCH_ACTIVE_" sections, built with -DBENCH_ACTIVE_=1
#   skipped     the same source built with -DBENCH_ACTIVE_=0: those lines are
#               in skipped sections
#
#   bench/conditional_bench.sh [MARLOVEN [BEFORE]] [--runs K] [--workdir DIR]
#
# In each run of 100 code lines of a file, the first 10 stay outside and the
# other 90 go into one section; directive lines (#include, #define) always
# stay outside, so both variants read the same files. The commands are
# timed interleaved by timeit.py; afterwards the script counts each
# output's code lines and checks that the active variant wrote the plain
# workload's code (and the build before the same output as this one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
marloven=$root/build/driver/marloven
before=
runs=9
work=${TMPDIR:-/tmp}/marloven-bench-$UID
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --workdir) work=$2; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 1 ] && marloven=$(cd "$(dirname "${positional[0]}")" && pwd)/$(basename "${positional[0]}")
[ ${#positional[@]} -ge 2 ] && before=$(cd "$(dirname "${positional[1]}")" && pwd)/$(basename "${positional[1]}")
[ -x "$marloven" ] || { echo "no marloven binary at $marloven" >&2; exit 1; }

plain=$work/cond-plain
sections=$work/cond-sections
out=$work/cond-out
mkdir -p "$out"
python3 "$here/gen_workload.py" "$plain" --lines 1000000 --defines 0 --names varied >&2

# The sectioned copy of the rxs/ tree, made again when the workload is newer.
if [ ! -f "$sections/done" ] || [ "$plain/manifest.json" -nt "$sections/done" ]; then
  rm -rf "$sections"
  mkdir -p "$sections"
  python3 - "$plain/rxs" "$sections" <<'PY'
import os, sys
source, target = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(source)):
    with open(os.path.join(source, name), encoding="latin-1") as f:
        lines = f.read().split("\n")
    last = lines.pop() if lines and lines[-1] == "" else None
    result, count, open_section = [], 0, False
    for line in lines:
        if line.lstrip().startswith("#"):
            if open_section:
                result.append("#endif")
                open_section = False
            count = 0
            result.append(line)
            continue
        if count % 100 == 10:
            result.append("#if BENCH_ACTIVE_")
            open_section = True
        result.append(line)
        count += 1
        if count % 100 == 0 and open_section:
            result.append("#endif")
            open_section = False
    if open_section:
        result.append("#endif")
    with open(os.path.join(target, name), "w", encoding="latin-1") as f:
        f.write("\n".join(result) + ("\n" if last is not None else ""))
PY
  touch "$sections/done"
fi

cmds=(--cmd plain "$plain/rxs" "$marloven main_early_error.rxs $out/plain.cmd >$out/plain.stdout 2>$out/plain.stderr")
[ -n "$before" ] &&
  cmds+=(--cmd before "$plain/rxs" "$before main_early_error.rxs $out/before.cmd >$out/before.stdout 2>$out/before.stderr")
cmds+=(--cmd active "$sections" "$marloven -DBENCH_ACTIVE_=1 main_early_error.rxs $out/active.cmd >$out/active.stdout 2>$out/active.stderr")
cmds+=(--cmd skipped "$sections" "$marloven -DBENCH_ACTIVE_=0 main_early_error.rxs $out/skipped.cmd >$out/skipped.stdout 2>$out/skipped.stderr")
SOURCE_DATE_EPOCH=0 python3 "$here/timeit.py" --runs "$runs" --warmup 1 "${cmds[@]}"

# The outputs: the code lines (no markers) of each.
code() { grep -cv '^/\* @ ' "$1"; }
plain_lines=$(code "$out/plain.cmd")
active_lines=$(code "$out/active.cmd")
skipped_lines=$(code "$out/skipped.cmd")
echo "output lines without markers: plain $plain_lines, active $active_lines, skipped $skipped_lines"
cmp -s <(grep -v '^/\* @ ' "$out/plain.cmd" | tail -n +8) <(grep -v '^/\* @ ' "$out/active.cmd" | tail -n +8) ||
  echo "WARNING: the active variant's code differs from the plain workload's"
if [ -n "$before" ]; then
  cmp -s <(tail -n +6 "$out/plain.cmd") <(tail -n +6 "$out/before.cmd") ||
    echo "WARNING: the two builds wrote different outputs"
fi
rm -f "$out"/*.cmd
