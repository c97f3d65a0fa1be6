#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Sanity checks on the outputs of a benchmark round, and the markdown report.

    report.py check MANIFEST KIND OUTPUT [--name NAME] [--extra-code-lines K]
    report.py compare KIND:OUTPUT KIND:OUTPUT [...]
    report.py table [--runs K] [--title TEXT] DIR [DIR ...]

check: counts in OUTPUT (written by the tool of KIND: marloven, cpp or m4)
the value markers ZQnnnnn, the names DEF_Knnnnn_ still left, the plain
variables VAR_Knnnnn_ and the code lines, and compares them with what the
generator's MANIFEST expects.  Differences are printed as warnings; the exit
code is 0 either way (the benchmark measures speed, it asserts nothing).

compare: reduces every output to its code (remarks after ';;', one-line
comments, ';' lines, blank lines and white space runs dropped; marloven's
header skipped) and warns where one differs from the first.

table: reads DIR/manifest.json and DIR/times.json of every round (one DIR
per number of definitions) and prints the tables in markdown.
"""

import argparse
import json
import os
import re
import sys

MARKER = re.compile(rb"ZQ\d+")
NAME = re.compile(rb"DEF_K\d+_")
PLAIN = re.compile(rb"VAR_K\d+_")
FULL_COMMENT = re.compile(rb"^/\*.*\*/$")

# The header marloven writes before the first line of the program.
MARLOVEN_HEADER_LINES = 7

TOOLS = [
    ("marloven", "marloven"),
    ("marloven-early", "marloven, check fails at top"),
    ("cat", "cat"),
    ("cpp-trad", "cpp -P -traditional-cpp"),
    ("cpp", "cpp -P"),
    ("m4", "m4 -P"),
]


def count_code_lines(data, kind):
    lines = data.split(b"\n")
    if kind == "marloven":
        lines = lines[MARLOVEN_HEADER_LINES:]
    n = 0
    for line in lines:
        s = line.strip()
        if not s or s.startswith(b";") or FULL_COMMENT.match(s):
            continue
        n += 1
    return n


def cmd_check(args):
    with open(args.manifest) as f:
        expected = json.load(f)["expected"]
    label = args.name or args.kind
    try:
        with open(args.output, "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"WARNING: {label}: cannot read its output: {e}")
        return 0
    got = {
        "markers": len(MARKER.findall(data)),
        "names left": len(NAME.findall(data)),
        "plain vars": len(PLAIN.findall(data)),
        "code lines": count_code_lines(data, args.kind),
    }
    want = {
        "markers": expected["markers"],
        "names left": 0,
        "plain vars": expected["plain_vars"],
        "code lines": expected["code_lines"] + args.extra_code_lines,
    }
    bad = [k for k in want if got[k] != want[k]]
    if args.kind == "marloven" and not data.startswith(b"/*"):
        print(f"WARNING: {label}: output does not start with the header comment")
    if bad:
        for k in bad:
            print(f"WARNING: {label}: {k}: {got[k]} in the output, {want[k]} expected")
    else:
        print(f"ok: {label}: {got['code lines']} code lines, {got['markers']} values "
              f"substituted, {got['plain vars']} plain variables, no name left")
    return 0


COMMENT = re.compile(rb"/\*.*?\*/")
SPACES = re.compile(rb"\s+")


def code_of(data, kind):
    lines = data.split(b"\n")
    if kind == "marloven":
        lines = lines[MARLOVEN_HEADER_LINES:]
    code = []
    for number, line in enumerate(lines, 1):
        line = line.split(b";;", 1)[0]
        line = SPACES.sub(b" ", COMMENT.sub(b"", line)).strip()
        if line and not line.startswith(b";"):
            code.append((number, line))
    return code


def cmd_compare(args):
    ref = None
    for item in args.outputs:
        kind, _, path = item.partition(":")
        if kind not in ("marloven", "cpp", "m4") or not path:
            print(f"WARNING: compare: expected KIND:OUTPUT, not {item}")
            continue
        try:
            with open(path, "rb") as f:
                code = code_of(f.read(), kind)
        except OSError as e:
            print(f"WARNING: compare: cannot read {path}: {e}")
            continue
        name = os.path.basename(path)
        if ref is None:
            ref = (name, code)
            continue
        ref_name, ref_code = ref
        for (ln_a, a), (ln_b, b) in zip(ref_code, code):
            if a != b:
                print(f"WARNING: {name} differs from {ref_name}: line {ln_b} "
                      f"{b.decode(errors='replace')!r} against line {ln_a} "
                      f"{a.decode(errors='replace')!r}")
                break
        else:
            if len(code) != len(ref_code):
                print(f"WARNING: {name} has {len(code)} code lines, {ref_name} "
                      f"{len(ref_code)}")
            else:
                print(f"ok: {name}: same {len(code)} code lines as {ref_name}")
    return 0


def fmt_s(x):
    if x is None:
        return "n/a"
    return f"{x:.3f}" if x < 10 else f"{x:.2f}"


def fmt_ratio(x):
    return "n/a" if x is None else f"{x:.2f}"


def fmt_x(x):
    return "n/a" if x is None else f"{x:.2f}x"


def ratio(a, b):
    if a is None or b is None or b <= 0:
        return None
    return a / b


def cmd_table(args):
    rounds = []
    for d in args.dirs:
        with open(os.path.join(d, "manifest.json")) as f:
            manifest = json.load(f)
        with open(os.path.join(d, "times.json")) as f:
            times = json.load(f)
        rounds.append((manifest, times))
    rounds.sort(key=lambda r: r[0]["params"]["defines"])
    present = [t for t in TOOLS if any(t[0] in r[1] for r in rounds)]

    def med(times, tool):
        r = times.get(tool)
        return r["median_s"] if r else None

    out = []
    w = out.append
    if args.title:
        w(f"### {args.title}")
        w("")
    p0 = rounds[0][0]["params"]
    v0 = rounds[0][0]["variants"]["rxs"]
    w(f"Workload: about {p0['lines']:,} lines in "
      f"{len(v0['files'])} files (seed {p0['seed']}); "
      f"median (and fastest) wall time of {args.runs or '?'} interleaved runs per tool, "
      f"in seconds.")
    w("")
    head = ["N defines", "lines", "MB"] + [label for _, label in present]
    w("| " + " | ".join(head) + " |")
    w("|" + "|".join(["---:"] * len(head)) + "|")
    for manifest, times in rounds:
        v = manifest["variants"]["rxs"]
        row = [str(manifest["params"]["defines"]), f"{v['lines']:,}",
               f"{v['bytes'] / 1e6:.1f}"]
        for tool, _ in present:
            r = times.get(tool)
            row.append(f"{fmt_s(r['median_s'])} ({fmt_s(r['min_s'])})" if r else "n/a")
        w("| " + " | ".join(row) + " |")
    w("")

    base = {}
    for manifest, times in rounds:
        if manifest["params"]["defines"] == 0:
            base = {t: med(times, t) for t in ("marloven", "marloven-early")}
    mls = [t for t in ("marloven", "marloven-early") if t in dict(present)]
    if mls:
        head = ["N defines"]
        for t in mls:
            tag = "" if t == "marloven" else " (check fails at top)"
            head += [f"marloven{tag} / cpp-trad", f"marloven{tag} / cat",
                     f"marloven{tag}(N) / (0)"]
        w("| " + " | ".join(head) + " |")
        w("|" + "|".join(["---:"] * len(head)) + "|")
        for manifest, times in rounds:
            row = [str(manifest["params"]["defines"])]
            for t in mls:
                m = med(times, t)
                row += [fmt_ratio(ratio(m, med(times, "cpp-trad"))),
                        fmt_ratio(ratio(m, med(times, "cat"))),
                        fmt_ratio(ratio(m, base.get(t)))]
            w("| " + " | ".join(row) + " |")
        w("")

    head = ["N defines"] + [label for _, label in present]
    sources = sorted({r.get("rss_from", "?") for _, t in rounds for r in t.values()})
    w(f"Peak RSS (MiB; measured with {', '.join(sources)}):")
    w("")
    w("| " + " | ".join(head) + " |")
    w("|" + "|".join(["---:"] * len(head)) + "|")
    for manifest, times in rounds:
        row = [str(manifest["params"]["defines"])]
        for tool, _ in present:
            r = times.get(tool)
            row.append(f"{r['max_rss_kb'] / 1024:.1f}" if r else "n/a")
        w("| " + " | ".join(row) + " |")
    w("")

    codes = []
    for manifest, times in rounds:
        for tool, label in present:
            r = times.get(tool)
            if r and (r["exit_codes"] != [0] or r.get("errors")):
                codes.append(f"N={manifest['params']['defines']} {label}: exit "
                             f"{','.join(map(str, r['exit_codes']))}"
                             + (f" ({'; '.join(r['errors'])})" if r.get("errors") else ""))
    if codes:
        w("Exit codes other than 0 (marloven exits 250 when the REXX check fails, "
          "as it should for the 'check fails at top' input):")
        w("")
        for c in codes:
            w(f"- {c}")
        w("")

    w("Targets (figures from the table above; not asserted):")
    w("")

    def verdict(ok):
        return "n/a" if ok is None else ("met" if ok else "NOT met")

    by_n = {m["params"]["defines"]: t for m, t in rounds}
    ml0 = med(by_n[0], "marloven") if 0 in by_n else None
    mlmax_n = 10000 if 10000 in by_n else max(by_n)
    mlmax = med(by_n[mlmax_n], "marloven")
    r = ratio(mlmax, ml0)
    w(f"- marloven at N={mlmax_n} at most 1.5x marloven at N=0: "
      f"{fmt_x(r)}, {verdict(None if r is None else r <= 1.5)}")
    rs = [(n, ratio(med(t, "marloven"), med(t, "cpp-trad"))) for n, t in sorted(by_n.items())]
    known = [x for _, x in rs if x is not None]
    ok = None if not known or len(known) < len(rs) else all(x < 1 for x in known)
    w(f"- marloven faster than cpp -P -traditional-cpp at every N: "
      + ", ".join(f"N={n} {fmt_x(x)}" for n, x in rs) + f"; {verdict(ok)}")
    r = ratio(ml0, med(by_n[0], "cat")) if 0 in by_n else None
    w(f"- marloven at N=0 at most 10x cat: {fmt_x(r)}, "
      f"{verdict(None if r is None else r <= 10)}")
    print("\n".join(out))
    return 0


def main(argv=None):
    ap = argparse.ArgumentParser(description="Benchmark output checks and report.")
    sub = ap.add_subparsers(dest="cmd", required=True)
    c = sub.add_parser("check", help="check one tool's output against the manifest")
    c.add_argument("manifest")
    c.add_argument("kind", choices=("marloven", "cpp", "m4"))
    c.add_argument("output")
    c.add_argument("--name", help="label for the messages")
    c.add_argument("--extra-code-lines", type=int, default=0,
                   help="code lines the input has on top of the manifest's count")
    m = sub.add_parser("compare", help="compare the code of several outputs")
    m.add_argument("outputs", nargs="+", metavar="KIND:OUTPUT")
    t = sub.add_parser("table", help="print the markdown report")
    t.add_argument("dirs", nargs="+")
    t.add_argument("--runs", type=int)
    t.add_argument("--title")
    args = ap.parse_args(argv)
    return {"check": cmd_check, "compare": cmd_compare, "table": cmd_table}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main())
