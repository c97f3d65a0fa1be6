#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Sanity checks on the outputs of a benchmark round, and the markdown report.

    report.py check MANIFEST KIND OUTPUT [--name NAME] [--extra-code-lines K]
    report.py compare KIND:OUTPUT KIND:OUTPUT [...]
    report.py table [--runs K] [--title TEXT] DIR [DIR ...]
    report.py adversarial [--runs K] [--title TEXT] MANIFEST TIMES

check: counts in OUTPUT (written by the tool of KIND: marloven, cpp or m4)
the value markers ZQnnnnn, the names DEF_Knnnnn_ still left, the plain
variables VAR_Knnnnn_ and the code lines, and compares them with what the
generator's MANIFEST expects.  Differences are printed as warnings; the exit
code is 0 either way (the benchmark measures speed, it asserts nothing).

compare: reduces every output to its code (remarks after ';;', one-line
comments, ';' lines, blank lines and white space runs dropped; marloven's
header skipped) and warns where one differs from the first.

table: reads DIR/manifest.json and DIR/times.json of every round (one DIR
per number of definitions and name style) and prints the tables in markdown.

adversarial: reads the manifest of gen_adversarial.py and the times of its
inputs at scales 1 and 2 and prints their table in markdown.
"""

import argparse
import json
import os
import re
import sys

MARKER = re.compile(rb"ZQ\d+")
# The definition names and the plain variables of each name style.
NAME = {"fixed": re.compile(rb"DEF_K\d+_"), "varied": re.compile(rb"[A-Z]{4}_[A-Z]{4}_\d+_")}
PLAIN = {"fixed": re.compile(rb"VAR_K\d+_"), "varied": re.compile(rb"[a-z]{4}_[a-z]{4}_\d+_")}
FULL_COMMENT = re.compile(rb"^/\*.*\*/$")

# The header marloven writes before the first line of the program.
MARLOVEN_HEADER_LINES = 7

TOOLS = [
    ("marloven", "marloven"),
    ("marloven-early", "marloven, check fails at top"),
    ("cat", "cat"),
    ("durable-copy", "cat, replacing its output safely"),
    ("crlf-copy", "the same, lines ending CR LF"),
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
        manifest = json.load(f)
    expected = manifest["expected"]
    style = manifest["params"].get("names", "fixed")
    label = args.name or args.kind
    try:
        with open(args.output, "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"WARNING: {label}: cannot read its output: {e}")
        return 0
    got = {
        "markers": len(MARKER.findall(data)),
        "names left": len(NAME[style].findall(data)),
        "plain vars": len(PLAIN[style].findall(data)),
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


def style_of(manifest):
    return manifest["params"].get("names", "fixed")


def cmd_table(args):
    rounds = []
    for d in args.dirs:
        with open(os.path.join(d, "manifest.json")) as f:
            manifest = json.load(f)
        with open(os.path.join(d, "times.json")) as f:
            times = json.load(f)
        rounds.append((manifest, times))
    rounds.sort(key=lambda r: (style_of(r[0]) != "fixed", r[0]["params"]["defines"]))
    present = [t for t in TOOLS if any(t[0] in r[1] for r in rounds)]
    styles = []
    for m, _ in rounds:
        if style_of(m) not in styles:
            styles.append(style_of(m))

    def med(times, tool):
        r = times.get(tool)
        return r["median_s"] if r else None

    def key_cells(manifest):
        n = str(manifest["params"]["defines"])
        return [n, style_of(manifest)] if len(styles) > 1 else [n]

    key_head = ["N defines", "names"] if len(styles) > 1 else ["N defines"]
    out = []
    w = out.append
    if args.title:
        w(f"### {args.title}")
        w("")
    p0 = rounds[0][0]["params"]
    v0 = rounds[0][0]["variants"]["rxs"]
    w(f"Workload: about {p0['lines']:,} lines in "
      f"{len(v0['files'])} files (seed {p0['seed']}); names "
      + " and ".join({"fixed": "DEF_Knnnnn_", "varied": "of varied first letters "
                      "(HOST_USER_nnnnn_)"}[s] for s in styles)
      + f"; median (and fastest) wall time of {args.runs or '?'} interleaved runs per tool, "
      f"in seconds.")
    w("")
    head = key_head + ["lines", "MB"] + [label for _, label in present]
    w("| " + " | ".join(head) + " |")
    w("|" + "|".join(["---:"] * len(head)) + "|")
    for manifest, times in rounds:
        v = manifest["variants"]["rxs"]
        row = key_cells(manifest) + [f"{v['lines']:,}", f"{v['bytes'] / 1e6:.1f}"]
        for tool, _ in present:
            r = times.get(tool)
            row.append(f"{fmt_s(r['median_s'])} ({fmt_s(r['min_s'])})" if r else "n/a")
        w("| " + " | ".join(row) + " |")
    w("")

    base = {}
    for manifest, times in rounds:
        if manifest["params"]["defines"] == 0:
            base[style_of(manifest)] = {t: med(times, t) for t in ("marloven", "marloven-early")}
    mls = [t for t in ("marloven", "marloven-early") if t in dict(present)]
    durable = "durable-copy" in dict(present)
    crlf = "crlf-copy" in dict(present)
    if mls:
        head = list(key_head)
        for t in mls:
            tag = "" if t == "marloven" else " (check fails at top)"
            head += [f"marloven{tag} / cpp-trad", f"marloven{tag} / cat"]
            if durable:
                head.append(f"marloven{tag} / cat replacing safely")
            if crlf:
                head.append(f"marloven{tag} / the same, CR LF")
            head.append(f"marloven{tag}(N) / (0)")
        w("| " + " | ".join(head) + " |")
        w("|" + "|".join(["---:"] * len(head)) + "|")
        for manifest, times in rounds:
            row = key_cells(manifest)
            for t in mls:
                m = med(times, t)
                row += [fmt_ratio(ratio(m, med(times, "cpp-trad"))),
                        fmt_ratio(ratio(m, med(times, "cat")))]
                if durable:
                    row.append(fmt_ratio(ratio(m, med(times, "durable-copy"))))
                if crlf:
                    row.append(fmt_ratio(ratio(m, med(times, "crlf-copy"))))
                row.append(fmt_ratio(ratio(m, base.get(style_of(manifest), {}).get(t))))
            w("| " + " | ".join(row) + " |")
        w("")

    head = key_head + [label for _, label in present]
    sources = sorted({r.get("rss_from", "?") for _, t in rounds for r in t.values()})
    w(f"Peak RSS (MiB; measured with {', '.join(sources)}):")
    w("")
    w("| " + " | ".join(head) + " |")
    w("|" + "|".join(["---:"] * len(head)) + "|")
    for manifest, times in rounds:
        row = key_cells(manifest)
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
                codes.append(f"N={' '.join(key_cells(manifest))} {label}: exit "
                             f"{','.join(map(str, r['exit_codes']))}"
                             + (f" ({'; '.join(r['errors'])})" if r.get("errors") else ""))
    if codes:
        w("Exit codes other than 0 (marloven exits 250 when the REXX check fails, "
          "as it should for the 'check fails at top' input):")
        w("")
        for c in codes:
            w(f"- {c}")
        w("")

    w("Targets for the preprocessing (the 'check fails at top' column; figures from the "
      "tables above; not asserted):")
    w("")

    def verdict(ok):
        return "n/a" if ok is None else ("met" if ok else "NOT met")

    early = "marloven-early"
    for style in styles:
        by_n = {m["params"]["defines"]: t for m, t in rounds if style_of(m) == style}
        if 0 not in by_n:
            continue
        top = 10000 if 10000 in by_n else max(by_n)
        if style == styles[0]:
            r = ratio(med(by_n[0], early), med(by_n[0], "cat"))
            w(f"- N=0 at most 3.5x cat: {fmt_x(r)}, {verdict(None if r is None else r <= 3.5)}")
        if style == "varied":
            r = ratio(med(by_n[top], early), med(by_n[top], "cat"))
            w(f"- N={top} with varied names at most 4.5x cat: {fmt_x(r)}, "
              f"{verdict(None if r is None else r <= 4.5)}")
        r = ratio(med(by_n[top], early), med(by_n[0], early))
        w(f"- {style} names: N={top} at most 1.25x N=0: {fmt_x(r)}, "
          f"{verdict(None if r is None else r <= 1.25)}")
    print("\n".join(out))
    return 0


def cmd_adversarial(args):
    """The adversarial inputs: time against cpp -P -traditional-cpp or against
    plain text of the same size, and the growth from scale 1 to scale 2."""
    with open(args.times) as f:
        times = json.load(f)
    with open(args.manifest) as f:
        cases = json.load(f)["cases"]

    def med(tool):
        r = times.get(tool)
        return r["median_s"] if r else None

    out = []
    w = out.append
    if args.title:
        w(f"### {args.title}")
        w("")
    w(f"Median (and fastest) wall time of {args.runs or '?'} interleaved runs, in seconds; "
      "marloven's check stops at the first line, so the column is the preprocessing. "
      "Scale 2 doubles the input.")
    w("")
    w("| input | MB | marloven | cpp -P -traditional-cpp | same size of plain text "
      "| marloven / reference | scale 2 / scale 1 | target |")
    w("|---|---:|---:|---:|---:|---:|---:|---|")
    verdicts = []
    for case in cases:
        name = case["name"]
        cells = {}
        for scale in ("1", "2"):
            r = times.get(f"{name}-s{scale}-marloven")
            cells[scale] = r["median_s"] if r else None
        r1 = times.get(f"{name}-s1-marloven")
        cpp = times.get(f"{name}-s1-cpp-trad")
        plain = times.get(f"{name}-s1-plain")
        ref_tool = case["reference"]
        ref = med(f"{name}-s1-{ref_tool}")
        rel = ratio(cells["1"], ref)
        growth = ratio(cells["2"], cells["1"])
        ok = None if rel is None or growth is None else (rel <= 2 and growth <= 2.2)
        verdicts.append((name, ok))
        w(f"| {case['title']} | {case['mb']:.1f} | "
          f"{fmt_s(r1['median_s']) + ' (' + fmt_s(r1['min_s']) + ')' if r1 else 'n/a'} | "
          f"{fmt_s(cpp['median_s']) + ' (' + fmt_s(cpp['min_s']) + ')' if cpp else 'n/a'} | "
          f"{fmt_s(plain['median_s']) + ' (' + fmt_s(plain['min_s']) + ')' if plain else '-'} | "
          f"{fmt_x(rel)} ({'cpp' if ref_tool == 'cpp-trad' else 'plain text'}) | "
          f"{fmt_x(growth)} | {verdict_text(ok)} |")
    w("")
    w("Target: at most 2x the reference (cpp, or plain text of the same size where the "
      "row says so), and at most 2.2x the time when the input doubles.")
    bad = [n for n, ok in verdicts if ok is False]
    w("")
    w("All targets met." if not bad and all(ok for _, ok in verdicts)
      else f"Not met: {', '.join(bad) or 'n/a'}.")
    codes = [f"{k}: exit {','.join(map(str, r['exit_codes']))}" for k, r in times.items()
             if not k.endswith(("-marloven", "-plain")) and r["exit_codes"] != [0]]
    if codes:
        w("")
        w("Unexpected exit codes: " + "; ".join(codes))
    print("\n".join(out))
    return 0


def verdict_text(ok):
    return "n/a" if ok is None else ("met" if ok else "NOT met")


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
    a = sub.add_parser("adversarial", help="print the report of the adversarial set")
    a.add_argument("manifest")
    a.add_argument("times")
    a.add_argument("--runs", type=int)
    a.add_argument("--title")
    args = ap.parse_args(argv)
    return {"check": cmd_check, "compare": cmd_compare, "table": cmd_table,
            "adversarial": cmd_adversarial}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main())
