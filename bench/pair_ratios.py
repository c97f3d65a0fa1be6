#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Ratios of two commands timed together by timeit.py, run by run.

    pair_ratios.py RESULTS.json A/B [C/D ...]

RESULTS.json is what `timeit.py --json` wrote. For each A/B, prints the
median of the ratios of A's wall time to B's taken run by run (run k of A
against run k of B, both from the same round), and the lowest and highest
of them: on a machine whose speed drifts, run-by-run ratios are steadier
than the ratio of the two medians.
"""

import json
import statistics
import sys


def main(argv):
    if len(argv) < 3 or any("/" not in pair for pair in argv[2:]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1]) as f:
        report = json.load(f)
    for pair in argv[2:]:
        a, b = pair.split("/", 1)
        if a not in report or b not in report:
            print(f"{pair}: no such command in {argv[1]}", file=sys.stderr)
            return 1
        ratios = [x / y for x, y in zip(report[a]["walls_s"], report[b]["walls_s"])]
        print(f"{pair}\tmedian {statistics.median(ratios):.3f}x\t"
              f"({min(ratios):.3f}x-{max(ratios):.3f}x, {len(ratios)} runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
