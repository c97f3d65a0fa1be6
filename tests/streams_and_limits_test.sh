#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built tool with closed standard streams, a console that goes
# away, signals ignored or blocked from its start, a file size limit and,
# for "memory", address-space limits (swept in 100 KB steps). None
# of them may put console text into the output, end the run without a
# word, or change what a run writes: each either changes nothing or gives
# the documented message and exit code, and leaves no temporary file.
#
#   streams_and_limits_test.sh MARLOVEN streams|memory [SANITIZED]
set -u
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
group=$2
sanitized=${3:-0}
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-streams.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT
export SOURCE_DATE_EPOCH=1000000000 TZ=UTC LC_ALL=C
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# A fresh folder with a main file holding a suspicious operator; prints
# its name.
fresh() {
  local dir
  dir=$(mktemp -d "$work/case.XXXXXX")
  printf 'say 1\nif a && b then say 2\nsay 3\n' >"$dir/main.rxs"
  echo "$dir"
}

# The files of folder $1 other than main.rxs, on one line.
others() {
  (cd "$1" && find . -mindepth 1 ! -name main.rxs -printf '%P ' | tr ' ' '\n' | sort | tr '\n' ' ')
}

# The run with ordinary streams gives the reference output.
ref=$(fresh)
(cd "$ref" && "$marloven" main.rxs out.cmd '$WarningOnSussText' >stdout 2>stderr)
ref_rc=$?
[ "$ref_rc" = 0 ] || fail "reference run: exit $ref_rc"
grep -q '^WARNING' "$ref/stderr" || fail "reference run: no warning on stderr"
head -c 2 "$ref/out.cmd" | grep -q '^/\*' || fail "reference run: output does not start with the header"

# Runs the tool in a fresh folder with the streams set up by $2 (a shell
# redirection); its exit code and output file must be the reference's.
check_streams() {
  local name=$1 redirect=$2 dir rc
  dir=$(fresh)
  (cd "$dir" && eval "\"\$marloven\" main.rxs out.cmd '\$WarningOnSussText' $redirect")
  rc=$?
  [ "$rc" = "$ref_rc" ] || fail "$name: exit $rc, not $ref_rc"
  cmp -s "$ref/out.cmd" "$dir/out.cmd" || fail "$name: the output differs from the reference: $(head -c 200 "$dir/out.cmd" | od -c | head -5)"
  [ "$(others "$dir")" = "out.cmd " ] || fail "$name: files left: $(others "$dir")"
}
console=$work/console

# Prints how the tool ended ("exit N" or "signal N") with stdout and
# stderr the write ends of pipes that no one reads, in folder $1, with the
# arguments after it.
run_unread() {
  python3 - "$@" <<'PY'
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
p = subprocess.run([os.environ["MARLOVEN_BIN"]] + sys.argv[2:], cwd=sys.argv[1],
                   stdin=subprocess.DEVNULL, stdout=w, stderr=w)
print(f"signal {-p.returncode}" if p.returncode < 0 else f"exit {p.returncode}")
PY
}

# Starts the tool through perl, which first runs the code $2, on a
# valid and a rejected program in turn: each run prints, returns and
# writes what a plainly started one does.
check_started_with() {
  local name=$1 code=$2 program dir plain
  for program in 'say 1\nsay 2\n' 'say 1\nsay "open\n'; do
    plain=$(mktemp -d "$work/plain.XXXXXX")
    dir=$(mktemp -d "$work/started.XXXXXX")
    printf "$program" >"$plain/main.rxs"
    printf "$program" >"$dir/main.rxs"
    (cd "$plain" && "$marloven" main.rxs out.cmd >stdout 2>stderr; echo $? >rc)
    (cd "$dir" && perl -e "$code; exec @ARGV or exit 127" "$marloven" main.rxs out.cmd \
                     >stdout 2>stderr; echo $? >rc)
    sed -i "s|$plain|<WORK>|g" "$plain/stderr"
    sed -i "s|$dir|<WORK>|g" "$dir/stderr"
    for part in rc stdout stderr out.cmd; do
      cmp -s "$plain/$part" "$dir/$part" ||
        fail "$name, $(head -c 12 "$dir/main.rxs" | tr '\n' ' '): $part differs: $(diff "$plain/$part" "$dir/$part" | head -5)"
    done
  done
}

streams() {
  check_streams "stderr closed" '>"$console" 2>&-'
  check_streams "stdout closed" '>&- 2>"$console"'
  check_streams "all three closed" '<&- >&- 2>&-'

  # An output that is the file behind standard input is refused before
  # anything is written (the cases of tests/e2e/output-is-standard-* do
  # the same for the other streams; their standard input is the case's).
  local in_dir ended_in
  in_dir=$(fresh)
  printf 'typed\n' >"$in_dir/typed.txt"
  ended_in=$(cd "$in_dir" && "$marloven" main.rxs /dev/stdin <typed.txt 2>&1 >/dev/null; echo " exit $?")
  [ "$ended_in" = "ERROR: The output file \"/DEV/STDIN\" is the run's standard input"$'\a\a\n\n'" exit 254" ] ||
    fail "output /dev/stdin: got \"$ended_in\""
  [ "$(cat "$in_dir/typed.txt")" = typed ] || fail "output /dev/stdin: standard input's file changed"
  [ "$(others "$in_dir")" = "typed.txt " ] || fail "output /dev/stdin: files left: $(others "$in_dir")"

  # Inherited signal dispositions and masks change nothing.
  if command -v perl >/dev/null; then
    check_started_with "SIGCHLD ignored" '$SIG{CHLD} = "IGNORE"'
    check_started_with "every signal blocked" \
      'use POSIX; my $all = POSIX::SigSet->new; $all->fillset; sigprocmask(SIG_BLOCK, $all)'
    check_started_with "every signal ignored" '$SIG{$_} = "IGNORE" for grep { !/^(KILL|STOP)$/ } keys %SIG'
  else
    echo "NOTE: no perl: the runs started with signals ignored or blocked are left out"
  fi

  # The console goes away: nobody reads standard output and error.
  local dir ended
  dir=$(fresh)
  ended=$(MARLOVEN_BIN="$marloven" run_unread "$dir" main.rxs out.cmd '$WarningOnSussText')
  [ "$ended" = "exit 0" ] || fail "unread console: $ended, not exit 0"
  cmp -s "$ref/out.cmd" "$dir/out.cmd" || fail "unread console: the output differs"
  dir=$(fresh)
  ended=$(MARLOVEN_BIN="$marloven" run_unread "$dir" main.rxs out.cmd)
  [ "$ended" = "exit 45" ] || fail "unread console, suspicious text: $ended, not exit 45"

  # A reader that stops after ten bytes.
  dir=$(fresh)
  local first
  first=$(cd "$dir" && "$marloven" main.rxs out.cmd '$WarningOnSussText' 2>/dev/null | head -c 10;
          echo " ${PIPESTATUS[0]}")
  [ "$first" = "$(head -c 10 "$ref/stdout") 0" ] || fail "| head -c 10: got \"$first\""
  cmp -s "$ref/out.cmd" "$dir/out.cmd" || fail "| head -c 10: the output differs"

  # --trace writes its copy to a pipe that no one reads: its product is
  # lost, which is a write error, not a success.
  dir=$(fresh)
  printf '# marloven line map 1\n1 1 1 main.rxs\n' >"$dir/out.map"
  ended=$(python3 - "$marloven" "$dir" <<'PY'
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
p = subprocess.run([sys.argv[1], "--trace", "out.map"], cwd=sys.argv[2],
                   input=b'Error 41 running "x", line 1: Bad arithmetic conversion\n',
                   stdout=w, stderr=subprocess.PIPE)
print(f"exit {p.returncode} {p.stderr!r}")
PY
)
  [ "$ended" = "exit 245 b'ERROR: Write error on standard output\\x07\\x07\\n\\n'" ] ||
    fail "--trace to an unread pipe: $ended"

  # A standard input that cannot be read (a folder) is a read error.
  ended=$(cd "$dir" && "$marloven" --trace out.map <"$dir" 2>&1 >/dev/null; echo " exit $?")
  [ "$ended" = "ERROR: Read error on standard input (Is a directory)"$'\a\a\n\n'" exit 246" ] ||
    fail "--trace < folder: got \"$ended\""

  # An endless report into a reader that stops: --trace ends (timeout's
  # 124 would mean it read on for ever), with lines and without line ends.
  local report
  for report in "yes 'Error 41 running \"x\", line 1: Bad'" "tr '\\0' x </dev/zero"; do
    first=$(cd "$dir" && eval "$report" | timeout 20 "$marloven" --trace out.map 2>/dev/null |
            head -c 10; echo " ${PIPESTATUS[1]}")
    [ "${first##* }" = 245 ] || fail "$report | --trace | head -c 10: got \"$first\""
  done

  # --trace passes each line on as soon as it is complete, before its
  # input ends, so that a report followed as it is written is seen.
  ended=$(python3 - "$marloven" "$dir" <<'PY'
import os, select, subprocess, sys
p = subprocess.Popen([sys.argv[1], "--trace", "out.map"], cwd=sys.argv[2],
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
p.stdin.write(b'Error 41 running "x", line 1: Bad arithmetic conversion\n')
p.stdin.flush()
ready, _, _ = select.select([p.stdout], [], [], 20)
seen = os.read(p.stdout.fileno(), 4096) if ready else b""
p.stdin.close()
p.wait()
print(seen.decode(errors="replace").splitlines()[:2])
PY
)
  [ "$ended" = "['Error 41 running \"x\", line 1: Bad arithmetic conversion', 'main.rxs:1: error: Error 41: Bad arithmetic conversion']" ] ||
    fail "--trace held its lines back until its input ended: $ended"

  # A file size limit below the output's size: a write error, not SIGXFSZ.
  # (bash counts ulimit -f in KiB.)
  dir=$(fresh)
  for i in $(seq 200); do echo "say 'line $i of a program longer than one KiB'"; done >"$dir/main.rxs"
  (cd "$dir" && ulimit -f 1 && exec "$marloven" main.rxs out.cmd >stdout 2>stderr)
  local rc=$?
  [ "$rc" = 245 ] || fail "ulimit -f, output: exit $rc, not 245"
  grep -qx 'ERROR: Write error on file "OUT.CMD"'$'\a\a' "$dir/stderr" ||
    fail "ulimit -f, output: stderr is: $(cat "$dir/stderr")"
  [ "$(others "$dir")" = "out.cmd stderr stdout " ] || fail "ulimit -f, output: files left: $(others "$dir")"

  # The output fits, the dependency file does not: it is not written, and
  # no temporary file of it is left.
  dir=$(fresh)
  local target
  target=$(printf 'target%.0s' $(seq 300))
  (cd "$dir" && ulimit -f 1 &&
   DEPENDENCIES_OUTPUT="out.d $target" exec "$marloven" main.rxs out.cmd '$WarningOnSussText' >stdout 2>stderr)
  rc=$?
  [ "$rc" = 254 ] || fail "ulimit -f, dependency file: exit $rc, not 254"
  grep -qx 'ERROR: Cannot write the dependency file "out.d" (File too large)'$'\a\a' "$dir/stderr" ||
    fail "ulimit -f, dependency file: stderr is: $(cat "$dir/stderr")"
  [ "$(others "$dir")" = "out.cmd stderr stdout " ] ||
    fail "ulimit -f, dependency file: files left: $(others "$dir")"
}

memory() {
  if [ "$sanitized" != 0 ]; then
    echo "SKIP: a sanitizer build reserves more address space than any limit this test can set"
    exit 77
  fi
  if [ "${MARLOVEN_TEST_EMULATED:-}" = 1 ]; then
    echo "SKIP: under an emulator the limit holds the emulator's address space, not the tool's"
    exit 77
  fi
  # One 50 MB line under a 100 MB address-space limit.
  local dir rc
  dir=$(fresh)
  head -c 50000000 /dev/zero | tr '\0' x >"$dir/main.rxs"
  (cd "$dir" && ulimit -v 100000 && exec "$marloven" main.rxs out.cmd >stdout 2>stderr)
  rc=$?
  [ "$rc" = 249 ] || fail "ulimit -v: exit $rc, not 249; stderr: $(head -c 300 "$dir/stderr")"
  grep -qx 'ERROR: Out of memory'$'\a\a' "$dir/stderr" || fail "ulimit -v: stderr is: $(head -c 300 "$dir/stderr")"
  sweep small 'say 1\nsay 2\n' 1
  sweep big 'say 1\n' 300000
}

# One run of program $1 under an address-space limit of $2 KB, in a
# folder of its own where an older output stands; prints "KB RC" and what
# is wrong with the run, if anything.
limited_run() {
  local dir="$work/sweep.$1.$2" rc
  mkdir "$dir" && cp "$work/$1.rxs" "$dir/main.rxs" && printf 'old\n' >"$dir/out.cmd"
  (cd "$dir" && ulimit -v "$2" && exec "$marloven" main.rxs out.cmd >stdout 2>stderr)
  rc=$?
  local wrong=""
  case "$rc" in
    0) ;;
    249) grep -qx 'ERROR: Out of memory'$'\a\a' "$dir/stderr" || wrong="no message"
         [ "$(cat "$dir/out.cmd")" = old ] || wrong="$wrong; the older output was replaced" ;;
    # The dynamic loader failing to map the tool, or even to make its
    # message ("out of memory", its own words then): no run of the tool.
    127) grep -q 'error while loading shared libraries' "$dir/stderr" ||
           grep -qx 'out of memory' "$dir/stderr" || wrong="exit 127" ;;
    *) wrong="exit $rc" ;;
  esac
  [ -z "$(cd "$dir" && find . -name '.*' ! -name .)" ] || wrong="$wrong; a temporary file is left"
  [ -n "$wrong" ] && wrong="$wrong: $(tr -d '\a' <"$dir/stderr" | head -c 300)"
  echo "$2 $rc $wrong"
  rm -rf "$dir"
}

# Program $1 holds line $2 $3 times. Sweeps the address-space limit in
# 100 KB steps from where the loader cannot start the tool up to the
# first limit under which runs end with 0 five times in a row: each run
# that starts ends with 0 or 249 and its message, never by a signal, and
# leaves no temporary file and an older output as it was when it fails.
sweep() {
  local name=$1 line=$2 count=$3
  local i
  for ((i = 0; i < count; ++i)); do printf "$line"; done >"$work/$name.rxs"
  local kb=6000 started=0 ok_in_a_row=0 results
  while [ "$ok_in_a_row" -lt 5 ] && [ "$kb" -lt 400000 ]; do
    # Four runs at a time.
    results=$(for k in "$kb" $((kb + 100)) $((kb + 200)) $((kb + 300)); do
      limited_run "$name" "$k" &
    done; wait)
    while read -r k rc wrong; do
      # The loader failing to map the tool (127) is no run of the tool; near
      # that limit, where the libraries land decides it.
      [ "$rc" != 127 ] && started=1
      [ -n "$wrong" ] && fail "ulimit -v $k, $name program: $wrong"
      if [ "$rc" = 0 ]; then ok_in_a_row=$((ok_in_a_row + 1)); else ok_in_a_row=0; fi
    done < <(sort -n <<<"$results")
    kb=$((kb + 400))
  done
  [ "$started" = 1 ] || fail "$name program: no run started"
  [ "$ok_in_a_row" -ge 5 ] || fail "$name program: no limit up to $kb KB lets it run"
}

case "$group" in
  streams) streams ;;
  memory) memory ;;
  *) echo "unknown group $group"; exit 2 ;;
esac
exit $status
