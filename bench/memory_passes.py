#!/usr/bin/env python3
"""The resident set of a long-running program that converts artifact after
artifact.

Runs bench/memory_passes (the release build's program that converts a list of
artifacts again and again in one process through the library, dropping the
statements) on two sets of artifacts, generated as bench/large_artifacts.py
generates them:

- "map+decomp": map_100k (model), fun_decomp (fun-decomp, 100,000 regions)
  and the three examples in examples/ in their modes;
- "list+decomp": model_list (a model, 1,000,000 elements) and fun_decomp.

Prints, for each set, the resident set and its peak after each pass, and
whether the resident set after the last pass is within 15% of the one after
pass 2 (the first pass finds the allocator's free lists empty; after it, a
program that gives its memory back stays level).

    python3 bench/memory_passes.py [--bin PATH] [--passes N] [--keep DIR] [--set NAME]

The default program is build/release/bench/memory_passes (made by
`cmake --preset release && cmake --build --preset release --target memory_passes`).
With --keep, the large documents are left in DIR and reused from there (the
documents of `python3 bench/large_artifacts.py --keep DIR` too).
"""

from __future__ import annotations

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import large_artifacts as la

ROOT = la.ROOT
EXAMPLES = [("model", "model.json"), ("fun-decomp", "fun_decomp.json"), ("decl", "decl.json")]

# name -> the large artifacts of the set (names of large_artifacts.CASES),
# then whether the examples come too.
SETS = {
    "map+decomp": (["map_100k", "fun_decomp"], True),
    "list+decomp": (["model_list", "fun_decomp"], False),
}

# The last pass's resident set may exceed the second's by this much.
TOLERANCE = 0.15


def large_document(work, name, reuse):
    """The path of the JSON document of large_artifacts.py's artifact `name`,
    made in `work` unless it is there already and `reuse`."""
    _, gen, count, mode, extra = next(c for c in la.CASES if c[0] == name)
    path = os.path.join(work, f"{name}.json")
    if not (reuse and os.path.exists(path) and os.path.getsize(path) > 0):
        print(f"generating {name} ({count} items)", file=sys.stderr)
        la.write_json_document(path, gen, count)
    return [mode, path] + extra


def run_passes(binary, passes, items):
    """Runs the program; returns [(pass, rss kB, peak kB, statements)], pass 0 first."""
    argv = [binary, str(passes)] + items
    p = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed with status {p.returncode}: {p.stderr.strip()}")
    rows = []
    for line in p.stdout.splitlines():
        f = line.split()
        # pass N rss-kb R peak-kb P statements S
        rows.append((int(f[1]), int(f[3]), int(f[5]), int(f[7])))
    return rows


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bench", "memory_passes"))
    ap.add_argument("--passes", type=int, default=8, help="passes over each set (at least 2)")
    ap.add_argument("--keep", help="folder in which to leave the generated documents (and reuse them)")
    ap.add_argument("--set", choices=sorted(SETS), help="run this set only (default: both)")
    args = ap.parse_args(argv)
    if not os.access(args.bin, os.X_OK):
        print(f"no executable at {args.bin}; build the release preset's memory_passes first", file=sys.stderr)
        return 1
    if args.passes < 2:
        ap.error("--passes must be at least 2")

    work = args.keep or tempfile.mkdtemp(prefix="orvanex-bench-")
    os.makedirs(work, exist_ok=True)
    status = 0
    try:
        for set_name, (large, with_examples) in SETS.items():
            if args.set and set_name != args.set:
                continue
            items = []
            for name in large:
                items += large_document(work, name, bool(args.keep))
            if with_examples:
                for mode, file in EXAMPLES:
                    items += [mode, os.path.join(ROOT, "examples", file)]
            try:
                rows = run_passes(args.bin, args.passes, items)
            except RuntimeError as e:
                print(f"{set_name}: {e}", file=sys.stderr)
                status = 1
                continue
            print(f"{set_name}: {' + '.join(large + (['the examples'] if with_examples else []))}, "
                  f"{args.passes} passes")
            print(f"{'pass':>4} {'rss MB':>8} {'peak MB':>8} {'statements':>10}")
            for n, rss, peak, statements in rows:
                print(f"{n:>4} {rss / 1024:>8.1f} {peak / 1024:>8.1f} {statements:>10}")
            rss = {n: r for n, r, _, _ in rows}
            last = args.passes
            growth = rss[last] / rss[2] - 1
            verdict = "within" if growth <= TOLERANCE else "NOT within"
            print(f"{set_name}: pass {last} {rss[last] / 1024:.1f} MB against pass 2 {rss[2] / 1024:.1f} MB "
                  f"({growth * 100:+.1f}%): {verdict} {TOLERANCE * 100:.0f}%")
            print()
    finally:
        if not args.keep:
            shutil.rmtree(work)
    return status


if __name__ == "__main__":
    sys.exit(main())
