#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the syntax check alone, with Regina and with Open Object Rexx, on
# the benchmark's valid program at several sizes, and prints a markdown
# table (median and fastest wall time, peak RSS).
#
# Usage: bench/check_bench.sh --oorexx-library FILE [options]
#   --oorexx-library FILE  ooRexx's librexx.so.4 (without it only Regina is
#                          timed)
#   --build DIR            the build folder (default build/ of this
#                          repository): its driver/marloven writes the
#                          programs, its bench/check_bench checks them
#   --runs K               counted runs per interpreter and size (default 5)
#   --lines "L ..."        sizes of the generated workload (default
#                          "100 10000 100000 1000000")
#   --workdir DIR          workloads and programs (default
#                          ${TMPDIR:-/tmp}/marloven-check-bench-$UID)
#   --output FILE          also write the table to FILE
#
# Each size is a workload of gen_workload.py without definitions, turned
# into one command file by marloven; bench/check_bench then has the check
# (fork, interpreter, report) run on that file and nothing else. ooRexx runs
# with a private TMPDIR, its rxapi daemon stopped afterwards, through
# tests/support/with_oorexx.sh; its first (warm-up) run starts the daemon.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build="$repo/build"
library=""
runs=5
sizes="100 10000 100000 1000000"
workdir="${TMPDIR:-/tmp}/marloven-check-bench-$(id -u)"
output=""

die() { echo "check_bench.sh: $*" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --oorexx-library) library=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --lines) sizes=${2:?}; shift 2 ;;
    --workdir) workdir=${2:?}; shift 2 ;;
    --output) output=${2:?}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1 (see --help)" ;;
  esac
done
build=$(cd "$build" && pwd)
marloven=$build/driver/marloven
checker=$build/bench/check_bench
[ -x "$marloven" ] && [ -x "$checker" ] || die "build first: $marloven and $checker are needed"
if [ -n "$library" ]; then
  library=$(cd "$(dirname "$library")" && pwd)/$(basename "$library")
fi
mkdir -p "$workdir"
workdir=$(cd "$workdir" && pwd)
export SOURCE_DATE_EPOCH=0
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT MARLOVEN_REXX MARLOVEN_DIAGNOSTICS || true

rows=()
for lines in $sizes; do
  work="$workdir/work-l$lines"
  echo "== $lines lines: $work" >&2
  python3 "$here/gen_workload.py" "$work" --lines "$lines" --defines 0 >&2
  (cd "$work/rxs" && "$marloven" main.rxs "$work/out.cmd" >/dev/null) ||
    die "marloven failed on the workload of $lines lines"
  cmds=(--cmd regina "$work" "$checker regina $work/out.cmd")
  [ -z "$library" ] || cmds+=(--cmd oorexx "$work" "$checker oorexx $work/out.cmd $library")
  timing=(python3 "$here/timeit.py" --runs "$runs" --warmup 1 --json "$work/times.json" "${cmds[@]}")
  if [ -n "$library" ]; then
    "$repo/tests/support/with_oorexx.sh" --library="$library" "${timing[@]}" >&2
  else
    "${timing[@]}" >&2
  fi
  rows+=("$(python3 - "$work/out.cmd" "$work/times.json" <<'PY'
import json, os, sys
out, times = sys.argv[1], json.load(open(sys.argv[2]))
with open(out, "rb") as f:
    lines = sum(1 for _ in f)
cells = [f"{lines:,}", f"{os.path.getsize(out) / 1e6:.2f}"]
for name in ("regina", "oorexx"):
    r = times.get(name)
    if r is None:
        cells += ["", ""]
        continue
    ok = "" if r["exit_codes"] == [0] else f" (exit {','.join(map(str, r['exit_codes']))})"
    cells += [f"{r['median_s'] * 1000:.1f} ({r['min_s'] * 1000:.1f}){ok}",
              f"{r['max_rss_kb'] / 1024:.1f}"]
print("| " + " | ".join(cells) + " |")
PY
)")
done

{
  echo "Syntax check alone, median (and fastest) wall time of $runs runs in ms, peak RSS in MiB;"
  echo "$(date -u +%Y-%m-%d), nproc $(nproc)."
  echo
  echo "| output lines | MB | Regina | Regina RSS | ooRexx | ooRexx RSS |"
  echo "|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${rows[@]}"
} | tee ${output:+"$output"}
