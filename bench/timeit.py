#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Time whole processes: wall time and peak resident set size.

    timeit.py [--runs K] [--warmup W] [--json FILE] \
        --cmd NAME DIR 'COMMAND LINE' [--cmd NAME DIR 'COMMAND LINE' ...]

Each command line is split like a shell would split words (no shell is run,
so the shell's own start-up is not timed); the words '>FILE', '2>FILE' and
'<FILE' (or '>' 'FILE' etc.) redirect standard output, standard error and
standard input.  Standard input is /dev/null unless redirected.  DIR is the
working directory of the command.

The commands are run interleaved: round 1 runs every command once, round 2
again, and so on, with the order rotated each round, so that a slow spell of
the machine does not fall on one command only.  W warm-up rounds come first
and are not counted.

For every run the wall time is measured around spawning and reaping the
process.  The peak RSS is the largest of the child and the processes it
waited for (so a compiler driver's helper counts).  A child spawned from
Python starts as a copy of the Python process, and the kernel keeps that
copy's size as the child's peak, so ru_maxrss from os.wait4 never reads
below the size of this script (some 10-15 MiB).  Where GNU time is
installed (/usr/bin/time -f), the uncounted warm-up rounds (one at least) are
therefore run under it, and the peak RSS comes from there; elsewhere it is
the os.wait4 figure of the counted runs, and the report says so.  The report
gives, per command, the median and the minimum wall time, the largest peak
RSS and the exit codes seen.
"""

import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

GNU_TIME = "/usr/bin/time"


def gnu_time_works():
    """True if GNU time's -f %M -o FILE works here."""
    if not os.access(GNU_TIME, os.X_OK):
        return False
    with tempfile.NamedTemporaryFile(prefix="timeit-") as f:
        try:
            rc = subprocess.call([GNU_TIME, "-f", "%M", "-o", f.name, "true"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        except OSError:
            return False
        try:
            return rc == 0 and int(f.read().split()[-1]) > 0
        except (ValueError, IndexError):
            return False


def parse_command(text):
    words = shlex.split(text)
    argv, redirs = [], {}
    i = 0
    while i < len(words):
        w = words[i]
        for op, key in (("2>", "stderr"), (">", "stdout"), ("<", "stdin")):
            if w.startswith(op):
                target = w[len(op):]
                if not target:
                    i += 1
                    if i >= len(words):
                        raise SystemExit(f"timeit: '{op}' without a file in: {text}")
                    target = words[i]
                redirs[key] = target
                break
        else:
            argv.append(w)
        i += 1
    if not argv:
        raise SystemExit(f"timeit: empty command: {text!r}")
    return argv, redirs


def run_once(argv, cwd, redirs, gnu_time=False):
    """Runs argv once; under GNU time when gnu_time, for the peak RSS only."""
    if gnu_time:
        with tempfile.NamedTemporaryFile(prefix="timeit-rss-") as f:
            result = run_once([GNU_TIME, "-f", "%M", "-o", f.name] + argv, cwd, redirs)
            try:
                result["rss_kb"] = int(f.read().split()[-1])
            except (ValueError, IndexError):
                result["rss_kb"] = 0
            return result
    files = {}
    try:
        files["stdin"] = open(redirs.get("stdin", os.devnull), "rb")
        files["stdout"] = open(redirs["stdout"], "wb") if "stdout" in redirs \
            else open(os.devnull, "wb")
        files["stderr"] = open(redirs["stderr"], "wb") if "stderr" in redirs \
            else None
        start = time.perf_counter()
        try:
            proc = subprocess.Popen(argv, cwd=cwd, stdin=files["stdin"],
                                    stdout=files["stdout"], stderr=files["stderr"])
        except OSError as e:
            return {"wall": float("nan"), "rss_kb": 0, "rc": 127, "error": str(e)}
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
    finally:
        for f in files.values():
            if f is not None:
                f.close()
    rss = usage.ru_maxrss
    if sys.platform == "darwin":  # bytes there, KiB on Linux and the BSDs
        rss //= 1024
    return {"wall": wall, "rss_kb": rss, "rc": proc.returncode}


def main(argv=None):
    ap = argparse.ArgumentParser(
        description="Time commands, interleaved; report median wall time and peak RSS.")
    ap.add_argument("--runs", type=int, default=5, help="counted rounds (default 5)")
    ap.add_argument("--warmup", type=int, default=1, help="uncounted rounds first (default 1; at least 1 where GNU time "
                         "measures the peak RSS)")
    ap.add_argument("--json", help="write the results to this file as JSON")
    ap.add_argument("--cmd", nargs=3, action="append", metavar=("NAME", "DIR", "COMMAND"),
                    required=True, help="a command to time, run in DIR")
    ap.add_argument("--quiet", action="store_true", help="no progress on stderr")
    args = ap.parse_args(argv)
    if args.runs < 1 or args.warmup < 0:
        ap.error("--runs must be at least 1 and --warmup not negative")

    commands = []
    for name, cwd, text in args.cmd:
        a, r = parse_command(text)
        commands.append({"name": name, "cwd": cwd, "argv": a, "redirs": r,
                         "command": text, "runs": []})

    use_time = gnu_time_works()
    warmup = max(args.warmup, 1) if use_time else args.warmup
    total = warmup + args.runs
    for round_no in range(total):
        counted = round_no >= warmup
        shift = round_no % len(commands)
        for c in commands[shift:] + commands[:shift]:
            result = run_once(c["argv"], c["cwd"], c["redirs"], gnu_time=not counted and use_time)
            if counted:
                c["runs"].append(result)
            else:
                c.setdefault("warm", []).append(result)
            if not args.quiet:
                tag = f"run {round_no - warmup + 1}/{args.runs}" if counted \
                    else f"warm-up {round_no + 1}/{warmup}"
                print(f"  {tag}  {c['name']:<14} {result['wall']:8.3f} s  "
                      f"{result['rss_kb'] / 1024:8.1f} MiB  rc={result['rc']}",
                      file=sys.stderr)

    report = {}
    for c in commands:
        walls = [r["wall"] for r in c["runs"]]
        report[c["name"]] = {
            "command": c["command"], "cwd": c["cwd"],
            "median_s": statistics.median(walls),
            "min_s": min(walls),
            "max_s": max(walls),
            "max_rss_kb": max(r["rss_kb"] for r in (c["warm"] if use_time else c["runs"])),
            "rss_from": "GNU time" if use_time else "os.wait4 (floor: this script's size)",
            "exit_codes": sorted({r["rc"] for r in c["runs"]}),
            "errors": sorted({r["error"] for r in c["runs"] if "error" in r}),
            "walls_s": walls,
        }
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=1)
            f.write("\n")
    for name, r in report.items():
        print(f"{name}\tmedian {r['median_s']:.4f} s\tmin {r['min_s']:.4f} s\t"
              f"peak RSS {r['max_rss_kb']} KiB\texit {','.join(map(str, r['exit_codes']))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
