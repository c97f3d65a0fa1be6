#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Generate the adversarial inputs of the benchmark: texts a user can write
that make a naive preprocessor slow or superlinear.

    gen_adversarial.py DIR

writes, for scale 1 and scale 2 (twice the input), one folder per case:

  DIR/sS/CASE/rxs/main.rxs   for marloven
  DIR/sS/CASE/cpp/main.c     the same text for cpp -P -traditional-cpp
  DIR/sS/CASE/plain/main.rxs plain text of the same size (only for cases
                              that cpp cannot stand beside)

and DIR/manifest.json with the cases, their titles, which reference each
is measured against, and the value markers each output must hold.

Every main file starts with a line of invalid REXX, so that marloven writes
its whole output but its syntax check stops at once: the times are those of
the preprocessing. The cases:

  prefix1000  10,000 names sharing a 1,000-byte prefix, whose values begin
              with a digit (a byte inside the names), 10,000 lines using two
              each, one of them after the prefix once more
  prefix100   the same with a 100-byte prefix
  longline    one 100 MB line with 1,000,000 uses of 1,000 definitions
  braces      one 100 MB line of "{" (beside 100 MB of plain text)
  hits50      50 definitions, each used on every one of 100,000 lines
  includes    10,000 small files included 100 deep, 100 times over

Scale 2 doubles the count of names and lines (prefix cases), the uses and
the length of the line (longline, braces), the lines (hits50) or the chains
of includes (includes).
"""

import argparse
import hashlib
import json
import os
import sys

VERSION = 3
EARLY_ERROR_LINE = "say (1 + 2"
FIRST_WORDS = ("ABLE", "BASE", "CASH", "DATA", "EDGE", "FILE", "GRID", "HOST", "ITEM",
               "JOIN", "KEYS", "LINK", "MODE", "NODE", "OPEN", "PATH", "QUAD", "RATE",
               "SIZE", "TEXT", "UNIT", "VIEW", "WORK", "XREF", "YEAR", "ZONE")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def varied_name(k, width):
    return f"{FIRST_WORDS[k % len(FIRST_WORDS)]}_{k:0{width}d}_"


def both(base, main_text, files=None):
    """Writes the marloven and the cpp variant of one case."""
    files = files or {}
    write(os.path.join(base, "rxs", "main.rxs"), main_text.replace(".INC", ".rxh"))
    write(os.path.join(base, "cpp", "main.c"), main_text.replace(".INC", ".h"))
    for name, text in files.items():
        write(os.path.join(base, "rxs", name + ".rxh"), text.replace(".INC", ".rxh"))
        write(os.path.join(base, "cpp", name + ".h"), text.replace(".INC", ".h"))


def prefix_case(base, scale, prefix_length):
    names = 10000 * scale
    prefix = "P" * prefix_length
    lines = [EARLY_ERROR_LINE]
    for k in range(names):
        # A value that begins with a byte found inside the names: a tool
        # that looks again around each inserted value for names it may have
        # completed walks the prefix back from there.
        lines.append(f"#define {prefix}_{k:06d} {k % 10}+ZQ{k:06d}")
    for j in range(names):
        a, b = (j * 7919) % names, (j * 104729 + 1) % names
        # The second name stands at the end of twice the prefix: a search
        # that walks the names from each place walks the prefix from each
        # of its bytes. (cpp sees one longer word there and keeps it.)
        lines.append(f"x = {prefix}_{a:06d} + {prefix}{prefix}_{b:06d}")
    both(base, "\n".join(lines) + "\n")
    return 2 * names


def longline_case(base, scale):
    uses = 1_000_000 * scale
    lines = [EARLY_ERROR_LINE]
    for k in range(1000):
        lines.append(f"#define {varied_name(k, 4)} ZQ{k:04d}")
    parts = []
    for j in range(uses):
        name = varied_name((j * 7919) % 1000, 4)
        parts.append(name + " " + "y" * (98 - len(name)) + " ")
    lines.append("".join(parts))
    both(base, "\n".join(lines) + "\n")
    return uses


def braces_case(base, scale):
    size = 100_000_000 * scale
    text = EARLY_ERROR_LINE + "\n" + "{" * size + "\n"
    both(base, text)
    write(os.path.join(base, "plain", "main.rxs"), EARLY_ERROR_LINE + "\n" + "x" * size + "\n")
    return 0


def hits50_case(base, scale):
    lines = [EARLY_ERROR_LINE]
    names = [varied_name(k, 2) for k in range(50)]
    for k, name in enumerate(names):
        lines.append(f"#define {name} ZQ{k:02d}")
    use = "x = " + " + ".join(names)
    count = 100_000 * scale
    lines.extend([use] * count)
    both(base, "\n".join(lines) + "\n")
    return 50 * count


def includes_case(base, scale):
    chains, depth = 100 * scale, 100
    main = [EARLY_ERROR_LINE]
    files = {}
    for c in range(chains):
        main.append(f'#include "c{c:03d}_000.INC"')
        for d in range(depth):
            body = [f"say 'chain {c} level {d}'"]
            if d + 1 < depth:
                body.append(f'#include "c{c:03d}_{d + 1:03d}.INC"')
            body.append(f"x = {c} + {d}")
            files[f"c{c:03d}_{d:03d}"] = "\n".join(body) + "\n"
    both(base, "\n".join(main) + "\n", files)
    return 0


CASES = [
    ("prefix1000", "10,000 names sharing a 1,000-byte prefix, lines that use them",
     "cpp-trad", lambda b, s: prefix_case(b, s, 1000)),
    ("prefix100", "the same with a 100-byte prefix", "cpp-trad",
     lambda b, s: prefix_case(b, s, 100)),
    ("longline", "one 100 MB line with 1,000,000 hits of 1,000 definitions", "cpp-trad",
     longline_case),
    ("braces", "100 MB of `{`", "plain", braces_case),
    ("hits50", "50 definitions hit on every line (100,000 lines)", "cpp-trad", hits50_case),
    ("includes", "10,000 small includes, 100 deep x 100", "cpp-trad", includes_case),
]


def folder_bytes(path):
    total = 0
    for root, _, names in os.walk(path):
        for n in names:
            total += os.path.getsize(os.path.join(root, n))
    return total


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("outdir")
    ap.add_argument("--force", action="store_true", help="regenerate even if up to date")
    args = ap.parse_args(argv)
    with open(__file__, "rb") as f:
        stamp = {"version": VERSION, "generator": hashlib.sha256(f.read()).hexdigest()[:16]}
    manifest_path = os.path.join(args.outdir, "manifest.json")
    if not args.force and os.path.exists(manifest_path):
        try:
            with open(manifest_path) as f:
                if json.load(f).get("stamp") == stamp:
                    print(f"adversarial inputs in {args.outdir} are up to date", file=sys.stderr)
                    return 0
        except (OSError, ValueError):
            pass
    cases = []
    for name, title, reference, make in CASES:
        entry = {"name": name, "title": title, "reference": reference, "markers": {}}
        for scale in (1, 2):
            base = os.path.join(args.outdir, f"s{scale}", name)
            entry["markers"][str(scale)] = make(base, scale)
            if scale == 1:
                entry["mb"] = folder_bytes(os.path.join(base, "rxs")) / 1e6
        entry["plain"] = reference == "plain"
        cases.append(entry)
        print(f"wrote {name}", file=sys.stderr)
    tmp = manifest_path + ".tmp"
    with open(tmp, "w") as f:
        json.dump({"stamp": stamp, "cases": cases}, f, indent=1)
        f.write("\n")
    os.replace(tmp, manifest_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
