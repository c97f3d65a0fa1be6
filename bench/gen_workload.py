#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Generate a reproducible benchmark workload for marloven, GNU cpp and GNU m4.

The workload is one main file that includes a definitions file first and then
a tree of part files (some parts include further files, up to three levels
deep).  The code is REXX-looking text (labels, procedure, parse arg,
assignments, say, do/end, if/then/else, select/when, call, return) with
indentation, blank lines, ';' remark lines, trailing ';;' remarks and
one-line /* ... */ comments.

Three variants of the same text are written, differing only in the
directive lines:

  rxs/  marloven:  #include "part01.rxh"     #define NAME value
  cpp/  GNU cpp:   #include "part01.h"       #define NAME value
  m4/   GNU m4 -P: m4_include(`part01.m4')   m4_define(`NAME', `value')

(m4 is run with -P so that its builtins are all prefixed with m4_ and no word
of the REXX text can be taken for a builtin.)

Definitions are named DEF_K00000_ ... DEF_K09999_ (--names fixed) or, with
--names varied, HOST_USER_00000_ and the like, whose first letters run over
the whole alphabet: all names of a workload have the same length and end in
a number and "_", so no name occurs inside another one.
Every use of a name in the code stands between characters that are not
identifier characters and never inside a string, never in a remark or a
comment and never before '(' -- so cpp's token-based replacement, m4's
word-based replacement and marloven's plain-text replacement give the same
result.  Every value holds exactly one marker ZQnnnnn, so the number of
markers in an output tells how many replacements were done.

The code text does not depend on the number of definitions: the same seed
gives the same lines, and each "use slot" holds a name DEF_Knnnnn_ when there
are definitions, or a plain variable VAR_Knnnnn_ of the same length when
there are none (with varied names: HOST_USER_nnnnn_ and host_user_nnnnn_).  Slots are given to the names round-robin over a fixed
shuffled order, so every name is used about slots/N times.

rxs/ also holds main_early_error.rxs: the same main file with one line of
invalid REXX right after the definitions, so that marloven still writes the
whole output but the REXX interpreter's syntax check afterwards stops at
once; timing both shows what the check costs.

A manifest.json in the output directory records the parameters and the
expected counts (code lines, slots, markers) for the sanity checks.
"""

import argparse
import hashlib
import json
import os
import random
import sys

GENERATOR_VERSION = 2

# The parts of varied names: first words with every first letter, second
# words; all four letters long, so that every name has the same length.
FIRST_WORDS = ("ABLE", "BASE", "CASH", "DATA", "EDGE", "FILE", "GRID", "HOST", "ITEM",
               "JOIN", "KEYS", "LINK", "MODE", "NODE", "OPEN", "PATH", "QUAD", "RATE",
               "SIZE", "TEXT", "UNIT", "VIEW", "WORK", "XREF", "YEAR", "ZONE")
SECOND_WORDS = ("USER", "LIST", "PORT", "NAME", "TYPE", "FLAG", "MASK", "SLOT",
                "BYTE", "WORD", "CODE", "STEP", "HEAD", "TAIL", "LEFT", "MARK")


def define_name(style, k, width):
    """The name of definition k."""
    if style == "varied":
        return (f"{FIRST_WORDS[k % len(FIRST_WORDS)]}_"
                f"{SECOND_WORDS[(k // len(FIRST_WORDS)) % len(SECOND_WORDS)]}_{k:0{width}d}_")
    return f"DEF_K{k:0{width}d}_"


def plain_name(style, k, width):
    """The plain variable in use slot k when there are no definitions."""
    if style == "varied":
        return define_name(style, k, width).lower()
    return f"VAR_K{k:0{width}d}_"

# A line that is no valid REXX (an unclosed parenthesis), for the variant of
# the main file whose syntax check fails at its first lines.
EARLY_ERROR_LINE = "say (1 + 2"
EARLY_ERROR_MAIN = "main_early_error.rxs"

# Words for remarks and comments.  No identifier used as a definition name,
# no quotes, no '#', no "??", no ";;" and none of "&&" / "!=".
REMARK_WORDS = (
    "adjust the running total here", "keep this in step with the caller",
    "values are checked further down", "the loop ends when the list is empty",
    "fast path for the common case", "see the notes at the top",
    "counts only the visible entries", "default when nothing was given",
    "result goes back to the caller", "temporary work variable",
    "one pass over the table", "guard against an empty argument",
    "written for clarity not speed", "the order matters here",
    "stem holds one entry per item", "old behaviour kept on purpose",
)

VAR_NAMES = ("count", "total", "item", "idx", "width", "height", "line", "text",
             "offset", "limit", "result", "value", "amount", "name", "flag", "pos")

STRINGS = ("Starting", "Done", "Value is", "Total:", "Item", "Processing entry",
           "Nothing to do", "Width and height", "Result", "Line count",
           "Checking limits", "Finished pass")


class Writer:
    """Accumulates the items of one source file: text lines, includes, defines."""

    def __init__(self, name):
        self.name = name
        self.items = []  # str for a text line, ("inc", name) or ("def", k)


class CodeGen:
    def __init__(self, rng, slot_text):
        self.rng = rng
        self.slot_text = slot_text  # callable(slot_index) -> identifier text
        self.slots = 0
        self.code_lines = 0
        self.remark_lines = 0
        self.comment_lines = 0
        self.blank_lines = 0
        self.routine_counter = 0

    # -- helpers ---------------------------------------------------------

    def slot(self):
        text = self.slot_text(self.slots)
        self.slots += 1
        return text

    def var(self):
        return self.rng.choice(VAR_NAMES)

    def indent(self, level):
        if level and self.rng.random() < 0.03:
            return "\t" * level
        return "  " * level

    def decorate(self, text):
        """Adds at times a trailing comment, a ';;' remark or trailing blanks."""
        r = self.rng.random()
        if r < 0.14:
            text += "   /* " + self.rng.choice(REMARK_WORDS) + " */"
        elif r < 0.28:
            text += "  ;; " + self.rng.choice(REMARK_WORDS)
        elif r < 0.31:
            text += "   /* " + self.rng.choice(REMARK_WORDS) + " */ ;; " + \
                self.rng.choice(REMARK_WORDS)
        elif r < 0.35:
            text += " " * self.rng.randint(1, 4)
        return text

    def emit_code(self, out, level, text):
        out.items.append(self.decorate(self.indent(level) + text))
        self.code_lines += 1

    def maybe_noise(self, out, level):
        """Blank lines, ';' remark lines and comment-only lines between code."""
        r = self.rng.random()
        if r < 0.07:
            out.items.append(" " * self.rng.randint(0, 3) if self.rng.random() < 0.3 else "")
            self.blank_lines += 1
        elif r < 0.12:
            out.items.append(self.indent(level) + "; " + self.rng.choice(REMARK_WORDS))
            self.remark_lines += 1
        elif r < 0.16:
            out.items.append(self.indent(level) + "/* " + self.rng.choice(REMARK_WORDS) + " */")
            self.comment_lines += 1

    # -- statements ------------------------------------------------------

    def simple_statement(self, use_slot):
        rng = self.rng
        v = self.var()
        if use_slot:
            s = self.slot()
            choice = rng.randrange(6)
            if choice == 0:
                return f"{v} = {s}"
            if choice == 1:
                return f'say "{rng.choice(STRINGS)}" {s}'
            if choice == 2:
                return f"{v} = {self.var()} + {s} * {rng.randint(2, 99)}"
            if choice == 3:
                return f"call Helper {s}, {rng.randint(1, 9)}"
            if choice == 4:
                return f"if {s} > {v} then {v} = {self.slot()}"
            return f"parse value {s} with {v} {self.var()}"
        choice = rng.randrange(10)
        if choice == 0:
            return f"{v} = {rng.randint(0, 99999)}"
        if choice == 1:
            return f"{v} = {self.var()} + {rng.randint(1, 500)}"
        if choice == 2:
            return f'say "{rng.choice(STRINGS)}" {v}'
        if choice == 3:
            return f"{v} = substr({self.var()}, {rng.randint(1, 9)}, {rng.randint(1, 20)})"
        if choice == 4:
            return f'{v} = {v} || "{rng.choice(STRINGS)}"'
        if choice == 5:
            return f"{v} = max({self.var()}, {rng.randint(1, 99)}) % {rng.randint(2, 9)}"
        if choice == 6:
            return f"call Helper {v}, {rng.randint(1, 9)}"
        if choice == 7:
            return f"stem.{v} = length({self.var()}) * {rng.randint(2, 9)}"
        if choice == 8:
            return f"{v} = format({self.var()}, {rng.randint(1, 6)})"
        return "nop"

    def block(self, out, level, budget, slot_rate):
        """Emits statements until about `budget` lines have been written."""
        rng = self.rng
        start = len(out.items)
        while len(out.items) - start < budget:
            self.maybe_noise(out, level)
            r = rng.random()
            remaining = budget - (len(out.items) - start)
            if level < 4 and remaining > 6 and r < 0.10:
                self.emit_code(out, level, f"do i{level} = 1 to {rng.randint(2, 50)}")
                self.block(out, level + 1, rng.randint(2, min(12, remaining - 2)), slot_rate)
                self.emit_code(out, level, "end")
            elif level < 4 and remaining > 8 and r < 0.18:
                cond = f"{self.var()} > {rng.randint(0, 999)}"
                if rng.random() < 0.5:
                    self.emit_code(out, level, f"if {cond} then do")
                    self.block(out, level + 1, rng.randint(1, min(8, remaining - 4)), slot_rate)
                    self.emit_code(out, level, "end")
                    self.emit_code(out, level, "else do")
                    self.block(out, level + 1, rng.randint(1, 4), slot_rate)
                    self.emit_code(out, level, "end")
                else:
                    self.emit_code(out, level, f"if {cond} then")
                    self.emit_code(out, level + 1,
                                   self.simple_statement(rng.random() < slot_rate))
                    self.emit_code(out, level, "else")
                    self.emit_code(out, level + 1,
                                   self.simple_statement(rng.random() < slot_rate))
            elif level < 4 and remaining > 8 and r < 0.22:
                v = self.var()
                self.emit_code(out, level, "select")
                for _ in range(rng.randint(1, 3)):
                    self.emit_code(out, level + 1, f"when {v} = {rng.randint(0, 99)} then")
                    self.emit_code(out, level + 2,
                                   self.simple_statement(rng.random() < slot_rate))
                self.emit_code(out, level + 1, "otherwise")
                self.emit_code(out, level + 2, "nop")
                self.emit_code(out, level, "end")
            else:
                self.emit_code(out, level, self.simple_statement(rng.random() < slot_rate))

    def routine(self, out, prefix, budget, slot_rate):
        self.routine_counter += 1
        label = f"{prefix}_R{self.routine_counter:05d}"
        out.items.append("")
        self.blank_lines += 1
        if self.rng.random() < 0.5:
            out.items.append(f"/* {self.rng.choice(REMARK_WORDS)} */")
            self.comment_lines += 1
        self.emit_code(out, 0, f"{label}:")
        self.emit_code(out, 1, "procedure expose stem. total")
        self.emit_code(out, 1, f"parse arg {self.var()}, {self.var()}")
        self.block(out, 1, max(1, budget - 4), slot_rate)
        self.emit_code(out, 1, f"return {self.var()}")


def build(args):
    n_defs = args.defines
    width = max(5, len(str(max(n_defs - 1, 0))))
    order = list(range(n_defs))
    random.Random(args.seed * 7919 + 17).shuffle(order)

    style = args.names
    if n_defs:
        def slot_text(k):
            return define_name(style, order[k % n_defs], width)
    else:
        def slot_text(k):
            return plain_name(style, k % (10 ** width), width)

    rng = random.Random(args.seed)
    gen = CodeGen(rng, slot_text)

    # File tree: main -> defs, part01..part08; odd parts include two sub
    # files, the first of which includes one more file.
    tree = []  # (name, parent, children)
    parts = [f"part{i:02d}" for i in range(1, args.parts + 1)]
    children = {"main": ["defs"] + parts}
    for i, p in enumerate(parts, 1):
        if i % 2 == 1:
            subs = [f"{p}_a", f"{p}_b"]
            children[p] = subs
            children[f"{p}_a"] = [f"{p}_a_x"]
    code_files = [f for f in _walk("main", children) if f != "defs"]
    per_file = max(10, args.lines // len(code_files))

    # The slot rate is chosen so that every name is used several times even
    # in small workloads; it does not depend on the number of definitions
    # for the default size (1,000,000 lines, up to 10,000 names).
    slot_rate = max(0.15, min(1.0, 7.0 * 10000 / max(1, per_file * len(code_files) * 0.6)))
    if args.use_rate is not None:
        slot_rate = args.use_rate

    files = {}
    for name in code_files:
        w = Writer(name)
        files[name] = w
        kids = [c for c in children.get(name, []) if c != "defs"]
        if name == "main":
            w.items.append("/* benchmark workload: main program */")
            gen.comment_lines += 1
            w.items.append(("inc", "defs"))
            w.items.append("; everything below uses the definitions above")
            gen.remark_lines += 1
            gen.emit_code(w, 0, "total = 0")
            for p in parts:
                gen.emit_code(w, 0, f"call {p.capitalize()}_R00001")
            gen.emit_code(w, 0, "exit 0")
            gen.emit_code(w, 0, "Helper:")
            gen.emit_code(w, 1, "return arg(1)")
        else:
            w.items.append(f"/* file {name} */")
            gen.comment_lines += 1
        prefix = name.capitalize()
        gen.routine_counter = 0
        # Includes go between routines, spread over the file.
        include_at = {}
        for j, kid in enumerate(kids):
            include_at.setdefault(int(per_file * (j + 1) / (len(kids) + 1)), []).append(kid)
        marks = sorted(include_at)
        while len(w.items) < per_file:
            size = min(rng.randint(15, 120), max(10, per_file - len(w.items)))
            gen.routine(w, prefix, size, slot_rate)
            while marks and len(w.items) >= marks[0]:
                for kid in include_at[marks.pop(0)]:
                    w.items.append(("inc", kid))
        for m in marks:
            for kid in include_at[m]:
                w.items.append(("inc", kid))

    defs = Writer("defs")
    defs.items.append("/* definitions */")
    defs.items.append("; one definition per line, all used below")
    gen.comment_lines += 1
    gen.remark_lines += 1
    values = []
    for k in range(n_defs):
        m = f"ZQ{k:0{width}d}"
        kind = k % 4
        if kind == 0:
            v = m
        elif kind == 1:
            v = f'"{m} text"'
        elif kind == 2:
            v = f"({m} + {k % 97 + 1})"
        else:
            v = f"{m} * {k % 7 + 2} + 1"
        values.append(v)
        defs.items.append(("def", k))
    files["defs"] = defs

    return gen, files, children, values, width, slot_rate


def _walk(name, children):
    yield name
    for c in children.get(name, []):
        yield from _walk(c, children)


EXT = {
    "rxs": {"main": "main.rxs", "other": ".rxh"},
    "cpp": {"main": "main.c", "other": ".h"},
    "m4": {"main": "main.m4", "other": ".m4"},
}


def file_name(variant, name):
    return EXT[variant]["main"] if name == "main" else name + EXT[variant]["other"]


def render(variant, w, values, width, include_counter, style):
    lines = []
    if variant == "m4" and w.name == "main":
        lines.append("m4_changecom()m4_dnl")
    for item in w.items:
        if isinstance(item, str):
            lines.append(item)
            continue
        kind, arg = item
        if kind == "inc":
            fn = file_name(variant, arg)
            if variant == "rxs":
                include_counter[0] += 1
                # Both forms marloven accepts, the quoted one more often.
                if include_counter[0] % 3 == 0:
                    lines.append(f"#include {fn}")
                else:
                    lines.append(f'#include "{fn}"')
            elif variant == "cpp":
                lines.append(f'#include "{fn}"')
            else:
                lines.append(f"m4_include(`{fn}')m4_dnl")
        else:
            name = define_name(style, arg, width)
            if variant == "m4":
                lines.append(f"m4_define(`{name}', `{values[arg]}')m4_dnl")
            else:
                lines.append(f"#define {name} {values[arg]}")
    return "\n".join(lines) + "\n"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("outdir", help="directory to write the workload into")
    ap.add_argument("--lines", type=int, default=1_000_000,
                    help="about this many lines across the code files (default 1000000; "
                         "the definitions file comes on top)")
    ap.add_argument("--defines", type=int, default=1000,
                    help="number of #define lines (default 1000)")
    ap.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    ap.add_argument("--parts", type=int, default=8, help="part files in main (default 8)")
    ap.add_argument("--names", choices=("fixed", "varied"), default="fixed",
                    help="DEF_Knnnnn_ names (fixed, the default) or names of varied "
                         "first letters such as HOST_USER_nnnnn_ (varied)")
    ap.add_argument("--use-rate", type=float, default=None,
                    help="the share of simple statements that use a definition "
                         "(default: about 0.15, one in seven)")
    ap.add_argument("--force", action="store_true",
                    help="regenerate even if a matching workload is there")
    args = ap.parse_args(argv)
    if args.lines < 1 or args.defines < 0 or args.parts < 1:
        ap.error("--lines and --parts must be positive, --defines not negative")
    if args.use_rate is not None and not 0 < args.use_rate <= 1:
        ap.error("--use-rate must be above 0 and at most 1")

    with open(__file__, "rb") as f:
        gen_hash = hashlib.sha256(f.read()).hexdigest()[:16]
    params = {"lines": args.lines, "defines": args.defines, "seed": args.seed,
              "parts": args.parts, "names": args.names, "version": GENERATOR_VERSION,
              "generator": gen_hash}
    if args.use_rate is not None:
        params["use_rate"] = args.use_rate

    manifest_path = os.path.join(args.outdir, "manifest.json")
    if not args.force and os.path.exists(manifest_path):
        try:
            with open(manifest_path) as f:
                old = json.load(f)
            if old.get("params") == params:
                print(f"workload in {args.outdir} is up to date", file=sys.stderr)
                return 0
        except (OSError, ValueError):
            pass

    gen, files, children, values, width, slot_rate = build(args)

    manifest = {"params": params, "variants": {}}
    for variant in ("rxs", "cpp", "m4"):
        vdir = os.path.join(args.outdir, variant)
        os.makedirs(vdir, exist_ok=True)
        counter = [0]
        names = []
        total_bytes = 0
        total_lines = 0
        for name in _walk("main", children):
            text = render(variant, files[name], values, width, counter, args.names)
            fn = file_name(variant, name)
            data = text.encode("ascii")
            with open(os.path.join(vdir, fn), "wb") as f:
                f.write(data)
            names.append(fn)
            total_bytes += len(data)
            total_lines += text.count("\n")
        manifest["variants"][variant] = {
            "dir": variant, "main": file_name(variant, "main"), "files": names,
            "bytes": total_bytes, "lines": total_lines,
        }
        if variant == "rxs":
            # The same program with a REXX syntax error right after the
            # definitions: marloven writes the whole output all the same,
            # but the interpreter's check stops at once.
            text = render(variant, files["main"], values, width, [0], args.names)
            head, sep, tail = text.partition('#include "defs.rxh"\n')
            assert sep, "main has no definitions include"
            with open(os.path.join(vdir, EARLY_ERROR_MAIN), "w") as f:
                f.write(head + sep + EARLY_ERROR_LINE + "\n" + tail)
            manifest["variants"][variant]["main_early_error"] = EARLY_ERROR_MAIN

    n_includes = sum(len(v) for v in children.values())
    manifest["expected"] = {
        "code_lines": gen.code_lines,
        "slots": gen.slots,
        "markers": gen.slots if args.defines else 0,
        "plain_vars": 0 if args.defines else gen.slots,
        "defines": args.defines,
        "includes": n_includes,
        "files": n_includes + 1,
        "blank_lines": gen.blank_lines,
        "remark_lines": gen.remark_lines,
        "comment_lines": gen.comment_lines,
        "slot_rate": round(slot_rate, 4),
        "uses_per_define": round(gen.slots / args.defines, 2) if args.defines else None,
    }
    tmp = manifest_path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")
    os.replace(tmp, manifest_path)
    e = manifest["expected"]
    print(f"wrote {args.outdir}: {e['files']} files, "
          f"{manifest['variants']['rxs']['lines']} lines, "
          f"{manifest['variants']['rxs']['bytes']} bytes (marloven variant), "
          f"{e['code_lines']} code lines, {e['slots']} uses of {args.defines} definitions",
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
