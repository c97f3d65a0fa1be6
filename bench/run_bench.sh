#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times marloven against cat, GNU cpp and GNU m4 on the same generated
# workload, for several numbers of #define lines, and prints a markdown
# report (median wall time, ratios, peak RSS).
#
# Usage: bench/run_bench.sh [MARLOVEN] [options]
#   MARLOVEN            the marloven binary (default: build/driver/marloven
#                       in the repository this script belongs to)
#   --runs K            counted runs per tool and N (default 5, interleaved)
#   --warmup W          uncounted runs first (default 1)
#   --lines L           lines of code files in the workload (default 1000000)
#   --defines "N ..."   numbers of definitions (default "0 100 1000 10000")
#   --seed S            generator seed (default 1)
#   --workdir DIR       where workloads (kept as a cache) and outputs go
#                       (default ${TMPDIR:-/tmp}/marloven-bench-$UID)
#   --output FILE       also write the markdown report to FILE
#   --marloven-option O pass option O to marloven (repeatable)
#   --no-early          do not time marloven on the input whose REXX check
#                       fails at the top
#   --names "S ..."     name styles: fixed (DEF_Knnnnn_), varied (first
#                       letters over the alphabet); default "fixed varied"
#   --use-rate R        the share of simple statements that use a definition
#                       (default: the generator's, about 0.15)
#   --keep-outputs      keep the tools' outputs (about 150 MB per N) after
#                       the checks; by default only the small files stay
#   --adversarial       time the adversarial inputs instead (gen_adversarial.py:
#                       about 2 GB in the work directory), at scales 1 and 2,
#                       beside cpp -P -traditional-cpp or plain text
#
# Nothing here asserts a time: the targets are printed next to the figures.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)

marloven="$repo/build/driver/marloven"
runs=5
warmup=1
lines=1000000
defines="0 100 1000 10000"
names="fixed varied"
use_rate=""
adversarial=0
seed=1
workdir="${TMPDIR:-/tmp}/marloven-bench-$(id -u)"
output=""
early=1
keep=0
ml_opts=()

die() { echo "run_bench.sh: $*" >&2; exit 2; }

positional=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?}; shift 2 ;;
    --warmup) warmup=${2:?}; shift 2 ;;
    --lines) lines=${2:?}; shift 2 ;;
    --defines) defines=${2:?}; shift 2 ;;
    --seed) seed=${2:?}; shift 2 ;;
    --workdir) workdir=${2:?}; shift 2 ;;
    --output) output=${2:?}; shift 2 ;;
    --marloven-option) ml_opts+=("${2:?}"); shift 2 ;;
    --no-early) early=0; shift ;;
    --keep-outputs) keep=1; shift ;;
    --names) names=${2:?}; shift 2 ;;
    --use-rate) use_rate=${2:?}; shift 2 ;;
    --adversarial) adversarial=1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) die "unknown option $1 (see --help)" ;;
    *)
      [ $positional -eq 0 ] || die "only one marloven binary may be given"
      marloven=$1; positional=1; shift ;;
  esac
done

command -v python3 >/dev/null || die "python3 is needed"
mkdir -p "$workdir"
workdir=$(cd "$workdir" && pwd)
case "$marloven" in /*) ;; *) marloven="$(pwd)/$marloven" ;; esac

have_marloven=1
if [ ! -x "$marloven" ]; then
  have_marloven=0
  echo "NOTE: no marloven binary at $marloven -- skipping marloven (build it first," >&2
  echo "      e.g. cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build)." >&2
fi
have() { command -v "$1" >/dev/null 2>&1; }
have cat || die "cat is needed"
# cat with its output replaced as marloven replaces its own (built beside
# marloven as bench/durable_copy), when there is one.
durable_copy=${DURABLE_COPY:-$(dirname "$marloven")/../bench/durable_copy}
[ -x "$durable_copy" ] || { durable_copy=; echo "NOTE: no bench/durable_copy built beside marloven -- skipping it" >&2; }
have cpp || echo "NOTE: cpp not installed -- skipping cpp" >&2
have m4 || echo "NOTE: m4 not installed -- skipping m4" >&2

# Reproducible marloven output; no include path from the caller's
# environment (every file of the workload is in the working directory).
export SOURCE_DATE_EPOCH=0
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT || true

quote_args() { local a out=""; for a in "$@"; do out+=" $(printf '%q' "$a")"; done; printf '%s' "$out"; }
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1 || true)
title="marloven benchmark, $(date -u +%Y-%m-%d), nproc $(nproc 2>/dev/null || echo '?')${cpu:+, $cpu}"

if [ $adversarial -eq 1 ]; then
  [ $have_marloven -eq 1 ] || die "the adversarial set needs a marloven binary"
  adv="$workdir/adversarial"
  out="$workdir/adversarial-out"
  echo "== adversarial inputs in $adv" >&2
  python3 "$here/gen_adversarial.py" "$adv"
  rm -rf "$out"
  mkdir -p "$out"
  mapfile -t cases < <(python3 -c 'import json,sys
for c in json.load(open(sys.argv[1]))["cases"]: print(c["name"], int(c["plain"]))' "$adv/manifest.json")
  cmds=()
  for line in "${cases[@]}"; do
    read -r name plain <<<"$line"
    for scale in 1 2; do
      d="$adv/s$scale/$name"
      tag="$name-s$scale"
      cmds+=(--cmd "$tag-marloven" "$d/rxs"
        "$(quote_args "$marloven" main.rxs "$out/$tag.cmd" "${ml_opts[@]+"${ml_opts[@]}"}") >$(printf %q "$out/$tag.stdout") 2>$(printf %q "$out/$tag.stderr")")
      [ "$scale" = 1 ] || continue
      if have cpp; then
        cmds+=(--cmd "$tag-cpp-trad" "$d/cpp"
          "cpp -P -traditional-cpp main.c -o $(printf %q "$out/$tag-cpp.out") 2>$(printf %q "$out/$tag-cpp.stderr")")
      fi
      if [ "$plain" = 1 ]; then
        cmds+=(--cmd "$tag-plain" "$d/plain"
          "$(quote_args "$marloven" main.rxs "$out/$tag-plain.cmd") >$(printf %q "$out/$tag-plain.stdout") 2>$(printf %q "$out/$tag-plain.stderr")")
      fi
    done
  done
  python3 "$here/timeit.py" --runs "$runs" --warmup "$warmup" --json "$out/times.json" "${cmds[@]}" >&2
  # Every value must have been put in: count the markers of the last run.
  python3 - "$adv/manifest.json" "$out" >&2 <<'PY'
import json, os, sys
cases = json.load(open(sys.argv[1]))["cases"]
for case in cases:
    for scale, want in case["markers"].items():
        path = os.path.join(sys.argv[2], f"{case['name']}-s{scale}.cmd")
        got = open(path, "rb").read().count(b"ZQ") if os.path.exists(path) else None
        print(("ok" if got == want else "WARNING") + f": {case['name']} scale {scale}: "
              f"{got} values substituted, {want} expected")
PY
  [ $keep -eq 1 ] || rm -f "$out"/*.out "$out"/*.cmd
  report=$(python3 "$here/report.py" adversarial --runs "$runs" --title "$title, adversarial inputs" \
    "$adv/manifest.json" "$out/times.json")
  {
    echo
    echo "$report"
    echo
    echo "Tools: $( (cpp --version 2>/dev/null || echo 'no cpp') | head -n 1)"
  } | tee ${output:+"$output"}
  exit 0
fi

round_dirs=()
for style in $names; do
for n in $defines; do
  work="$workdir/work-l$lines-s$seed-n$n-$style${use_rate:+-u$use_rate}"
  out="$workdir/out-n$n-$style"
  echo "== N=$n definitions, $style names: workload in $work" >&2
  python3 "$here/gen_workload.py" "$work" --lines "$lines" --defines "$n" --seed "$seed" --names "$style" \
    ${use_rate:+--use-rate "$use_rate"}
  rm -rf "$out"
  mkdir -p "$out"
  cp "$work/manifest.json" "$out/manifest.json"

  mapfile -t files < <(python3 -c 'import json,sys
for f in json.load(open(sys.argv[1]))["variants"]["rxs"]["files"]: print(f)' "$work/manifest.json")
  cat_files=$(quote_args "${files[@]}")

  cmds=()
  if [ $have_marloven -eq 1 ]; then
    cmds+=(--cmd marloven "$work/rxs"
      "$(quote_args "$marloven" main.rxs "$out/marloven.cmd" "${ml_opts[@]+"${ml_opts[@]}"}") >$(printf %q "$out/marloven.stdout") 2>$(printf %q "$out/marloven.stderr")")
    if [ $early -eq 1 ]; then
      cmds+=(--cmd marloven-early "$work/rxs"
        "$(quote_args "$marloven" main_early_error.rxs "$out/marloven-early.cmd" "${ml_opts[@]+"${ml_opts[@]}"}") >$(printf %q "$out/marloven-early.stdout") 2>$(printf %q "$out/marloven-early.stderr")")
    fi
  fi
  cmds+=(--cmd cat "$work/rxs" "cat$cat_files >$(printf %q "$out/cat.out")")
  if [ -n "$durable_copy" ]; then
    cmds+=(--cmd durable-copy "$work/rxs" "$(quote_args "$durable_copy" "$out/durable-copy.out")$cat_files")
    cmds+=(--cmd crlf-copy "$work/rxs" "$(quote_args "$durable_copy" --crlf "$out/crlf-copy.out")$cat_files")
  fi
  if have cpp; then
    cmds+=(--cmd cpp-trad "$work/cpp"
      "cpp -P -traditional-cpp main.c -o $(printf %q "$out/cpp-trad.out") 2>$(printf %q "$out/cpp-trad.stderr")")
    cmds+=(--cmd cpp "$work/cpp"
      "cpp -P main.c -o $(printf %q "$out/cpp.out") 2>$(printf %q "$out/cpp.stderr")")
  fi
  if have m4; then
    cmds+=(--cmd m4 "$work/m4"
      "m4 -P main.m4 >$(printf %q "$out/m4.out") 2>$(printf %q "$out/m4.stderr")")
  fi

  python3 "$here/timeit.py" --runs "$runs" --warmup "$warmup" --json "$out/times.json" "${cmds[@]}" >&2

  # Sanity checks on the last run's outputs.
  if cmp -s "$out/cat.out" <(cd "$work/rxs" && eval "cat$cat_files"); then :; else
    echo "WARNING: cat: output differs from the workload files" >&2
  fi
  if [ -n "$durable_copy" ] && ! cmp -s "$out/cat.out" "$out/durable-copy.out"; then
    echo "WARNING: durable-copy: output differs from cat's" >&2
  fi
  if [ -n "$durable_copy" ] && ! python3 -c 'import sys; a, b = (open(f, "rb").read() for f in sys.argv[1:]); sys.exit(a != b.replace(b"\n", b"\r\n"))' "$out/crlf-copy.out" "$out/cat.out"; then
    echo "WARNING: crlf-copy: output is not cat's with CR LF line ends" >&2
  fi
  check() { python3 "$here/report.py" check "$work/manifest.json" "$@" >&2; }
  if [ $have_marloven -eq 1 ]; then
    check marloven "$out/marloven.cmd" --name marloven
    [ $early -eq 0 ] || check marloven "$out/marloven-early.cmd" --name marloven-early --extra-code-lines 1
  fi
  if have cpp; then
    check cpp "$out/cpp-trad.out" --name cpp-trad
    check cpp "$out/cpp.out" --name cpp
  fi
  if have m4; then check m4 "$out/m4.out" --name m4; fi
  same=()
  [ $have_marloven -eq 0 ] || same+=("marloven:$out/marloven.cmd")
  if have cpp; then same+=("cpp:$out/cpp-trad.out" "cpp:$out/cpp.out"); fi
  if have m4; then same+=("m4:$out/m4.out"); fi
  [ ${#same[@]} -lt 2 ] || python3 "$here/report.py" compare "${same[@]}" >&2
  for f in "$out"/*.stderr; do
    case "$f" in *marloven*) continue ;; esac
    if [ -s "$f" ]; then
      echo "WARNING: $(basename "$f" .stderr) wrote to stderr:" >&2
      head -n 5 "$f" | sed 's/^/    /' >&2
    fi
  done
  [ $keep -eq 1 ] || rm -f "$out"/*.out "$out"/*.cmd
  round_dirs+=("$out")
done
done
report=$(python3 "$here/report.py" table --runs "$runs" --title "$title" "${round_dirs[@]}")
{
  echo
  echo "$report"
  echo
  echo "Tools: $( (cpp --version 2>/dev/null || echo 'no cpp') | head -n 1); $( (m4 --version 2>/dev/null || echo 'no m4') | head -n 1)"
  if [ $have_marloven -eq 1 ]; then
    version=$(grep -o 'Version [^ ]*' "${round_dirs[0]}/marloven.stdout" 2>/dev/null | head -n 1 || true)
    echo "marloven: ${version:-version unknown}${ml_opts[*]+, options ${ml_opts[*]}}"
  else
    echo "marloven: not built, skipped"
  fi
} | tee ${output:+"$output"}
