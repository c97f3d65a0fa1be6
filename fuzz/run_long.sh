#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target at once, each for SECONDS with JOBS worker
# processes (so 4 x JOBS cores), starting from the committed corpus.
#
#   fuzz/run_long.sh [SECONDS [JOBS]]      default: 600 seconds, 4 jobs
#
# Environment:
#   FUZZ_BUILD  build folder of the fuzz targets (default build-fuzz); it is
#               configured with clang++ and built when it has no targets yet
#   FUZZ_OUT    where the inputs found, the logs and any crash go
#               (default FUZZ_BUILD/fuzz-out)
#   FUZZ_TARGETS  the targets to run (default: all four)
#
# Inputs that add coverage are kept under FUZZ_OUT/TARGET/corpus, not in
# the committed corpus; copy the ones worth keeping (always every crash)
# into fuzz/corpus/TARGET by hand. Prints, per target, the CPU time, the
# inputs run and the crashes, and exits non-zero when any target found a
# crash, a leak, a time-out or an out-of-memory input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=${2:-4}
build=${FUZZ_BUILD:-build-fuzz}
out=${FUZZ_OUT:-$build/fuzz-out}
targets=(${FUZZ_TARGETS:-fuzz_word_scanner fuzz_line_cleanup fuzz_run fuzz_line_map})

if [ ! -x "$build/fuzz/fuzz_run" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DMARLOVEN_FUZZ=ON -DMARLOVEN_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]}" >/dev/null

source_dir=$(pwd)
build=$(cd "$build" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

run_target() {
  local target=$1 dir="$out/$1"
  rm -rf "$dir/logs" "$dir/artifacts"
  mkdir -p "$dir/corpus" "$dir/logs" "$dir/artifacts"
  local flags=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
               -artifact_prefix="$dir/artifacts/")
  TIMEFORMAT='%U %S'
  # Bash's time counts the CPU of the worker processes the fuzzer waits for.
  {
    time (
      cd "$dir/logs"
      if [ "$jobs" -gt 1 ]; then
        "$build/fuzz/$target" "${flags[@]}" -jobs="$jobs" -workers="$jobs" \
          "$dir/corpus" "$source_dir/fuzz/corpus/$target" >fuzz.log 2>&1 || true
      else
        "$build/fuzz/$target" "${flags[@]}" \
          "$dir/corpus" "$source_dir/fuzz/corpus/$target" >fuzz-0.log 2>&1 || true
      fi
    )
  } 2>"$dir/cpu"
}

for target in "${targets[@]}"; do run_target "$target" & done
wait

status=0
printf '%-20s %12s %14s %8s\n' target cpu-minutes executions crashes
for target in "${targets[@]}"; do
  dir="$out/$target"
  cpu=$(awk '{ printf "%.1f", ($1 + $2) / 60 }' "$dir/cpu")
  execs=$(cat "$dir"/logs/fuzz-*.log | awk '/^stat::number_of_executed_units/ { n += $NF } END { print n + 0 }')
  crashes=$(find "$dir/artifacts" -type f | wc -l)
  printf '%-20s %12s %14s %8s\n' "$target" "$cpu" "$execs" "$crashes"
  if [ "$crashes" -gt 0 ]; then
    status=1
    for file in "$dir"/artifacts/*; do
      echo "--- $target: $file"
      grep -h -B2 -A25 -E '^==[0-9]+==ERROR|invariant broken|runtime error|ALARM|out-of-memory' \
        "$dir"/logs/fuzz-*.log | head -60 || true
      break
    done
  fi
done
exit $status
