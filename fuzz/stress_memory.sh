#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memory stress run (not part of CI): builds a large source file and runs
# marloven on it and on a sixteenth of it, under /usr/bin/time -v, to show
# that the peak memory grows only with the line map (about one byte per
# output line), not with the text read.
#
#   fuzz/stress_memory.sh [SIZE_MB]     default 1024 (about 1 GB)
#
# Environment: MARLOVEN_BIN (default build/driver/marloven), TMPDIR (where
# the input and output go: needs about twice SIZE_MB free).
#
# The first line of the program is a syntax error, so that the interpreter
# check stops at once and the peak measured is marloven's own, not that of
# the interpreter holding the whole program.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-1024}
marloven=$(realpath "${MARLOVEN_BIN:-build/driver/marloven}")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-stress.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Writes about $2 MB of source to $1, streamed: a header with definitions,
# then blocks of ordinary lines, remarks, comments and blank lines.
generate() {
  python3 - "$1" "$2" <<'EOF'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
block = "".join(
    f"say 'line {i} of a block, long enough to be typical' NAME /* note */ ;; remark\n"
    + ("\n" if i % 5 == 0 else "")
    + ("; a dropped comment line\n" if i % 7 == 0 else "")
    + ("  x = x + 1\n" if i % 3 == 0 else "")
    for i in range(1000)
)
with open(path, "w") as f:
    f.write("say 'the check stops here\n#define NAME 'name'\nx = 0\n")
    written = 0
    while written < size:
        f.write(block)
        written += len(block)
EOF
}

measure() {
  local input=$1 label=$2
  (cd "$work" && /usr/bin/time -v "$marloven" "$input" OUT.CMD >"$work/$label.out" 2>"$work/$label.err") || true
  local rss_kb lines_in lines_out bytes
  rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/$label.err")
  lines_in=$(wc -l <"$work/$input")
  lines_out=$(wc -l <"$work/OUT.CMD")
  bytes=$(stat -c %s "$work/$input")
  echo "$label $bytes $lines_in $lines_out $rss_kb"
  grep -q 'lines processed' "$work/$label.out" || { echo "the run did not finish:" >&2; tail "$work/$label.err" >&2; exit 1; }
}

generate "$work/small.rxs" $((size_mb / 16))
generate "$work/big.rxs" "$size_mb"
small=$(measure small.rxs small)
big=$(measure big.rxs big)

printf '%-6s %14s %12s %12s %12s\n' run input-bytes input-lines output-lines peak-rss-kb
printf '%-6s %14s %12s %12s %12s\n' $small
printf '%-6s %14s %12s %12s %12s\n' $big
awk -v s="$small" -v b="$big" 'BEGIN {
  split(s, x, " "); split(b, y, " ");
  d_rss = (y[5] - x[5]) * 1024; d_out = y[4] - x[4]; d_in = y[2] - x[2];
  printf "growth: %.2f bytes of peak memory per extra output line; %.4f bytes per extra input byte\n", d_rss / d_out, d_rss / d_in
}'
