#!/usr/bin/env python3
"""Times the release build of orvanex-codegen on large artifacts.

Generates documents with tests/tools/fixture_examples.py (a function
decomposition of 100,000 regions, converted to test functions and with
--as-dict, models whose constant is a list of 1,000,000 and of 2,000,000
integers, models whose constant is a `Map.add'` chain of 100,000 and of
1,000,000 entries, a declaration of a type with 10,000 constructors, and the
YAML forms of the decomposition and of the 1,000,000-element list, which hold
the same "data" member), runs the command on each (compact output to standard
output; --to-file writes the pretty form to a file instead), and runs
`base64 -d` on the same "data" member in the same round for comparison.
Prints, per artifact, the sizes, the median wall time of the runs of each,
their ratio, the time per item and the peak resident memory of the command,
then the ratios the targets speak of (map and long list against the list,
YAML forms against their JSON forms).

    python3 bench/large_artifacts.py [--bin PATH] [--runs N] [--scale F] [--keep DIR] [--only NAME,...]

The default binary is build/release/codegen/bin/orvanex-codegen (made by
`cmake --preset release && cmake --build --preset release`).
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))

import fixture_examples as fe  # noqa: E402

CASES = [
    # (name, generator, count, mode, extra arguments)
    ("fun_decomp", "fun_decomp", 100_000, "fun-decomp", []),
    ("fun_decomp_dict", "fun_decomp", 100_000, "fun-decomp", ["--as-dict"]),
    ("model_list", "model", 1_000_000, "model", []),
    ("model_list2m", "model", 2_000_000, "model", []),
    ("map_100k", "map", 100_000, "model", []),
    ("map_1m", "map", 1_000_000, "model", []),
    ("decl", "decl", 10_000, "decl", []),
    ("fun_decomp_yaml", "fun_decomp", 100_000, "fun-decomp", []),
    ("model_list_yaml", "model", 1_000_000, "model", []),
]

# An artifact's document is shared with the artifact named here: the same
# document (--as-dict), or its YAML form (the same members in a YAML mapping).
SAME_DOCUMENT = {"fun_decomp_dict": "fun_decomp"}
YAML_FORM_OF = {"fun_decomp_yaml": "fun_decomp", "model_list_yaml": "model_list"}


def write_json_document(path, gen, count):
    """Writes the JSON document of the artifact that fixture_examples.py's
    large generator `gen` makes for `count` items."""
    kind, make = fe.LARGE[gen]
    with open(path, "w", encoding="utf-8") as f:
        f.write(fe.json_document(kind, make(count)))


# The peak is read by /usr/bin/time where there is one: a child forked from
# this script starts out with the script's own pages, which the kernel's
# high-water mark of the child counts too.
TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def timed(argv, stdout=subprocess.DEVNULL, stdin=None):
    """Runs argv; returns (seconds, peak resident kilobytes, status)."""
    full = [TIME, "-f", "peak-kb %M"] + argv if TIME else argv
    start = time.perf_counter()
    p = subprocess.Popen(full, stdout=stdout, stderr=subprocess.PIPE, stdin=stdin)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    err = p.stderr.read().decode(errors="replace") if p.stderr else ""
    peak = usage.ru_maxrss
    if TIME:
        lines = err.rstrip("\n").split("\n")
        if lines and lines[-1].startswith("peak-kb "):
            peak = int(lines[-1].split()[1])
            err = "\n".join(lines[:-1])
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed with status {p.returncode}: {err.strip()}")
    return elapsed, peak, p.returncode


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "codegen", "bin", "orvanex-codegen"))
    ap.add_argument("--runs", type=int, default=5, help="runs of each command; the median time counts")
    ap.add_argument("--scale", type=float, default=1.0, help="multiplies every artifact's size")
    ap.add_argument("--keep", help="folder in which to leave the generated documents (and reuse them)")
    ap.add_argument("--to-file", action="store_true", help="write the pretty form to a file")
    ap.add_argument("--only", help="comma-separated names of the artifacts to run (default: all)")
    args = ap.parse_args(argv)
    if not os.access(args.bin, os.X_OK):
        print(f"no executable at {args.bin}; build the release preset first", file=sys.stderr)
        return 1

    work = args.keep or tempfile.mkdtemp(prefix="orvanex-bench-")
    os.makedirs(work, exist_ok=True)
    rows = []
    only = set(args.only.split(",")) if args.only else None
    made = set()
    for name, gen, count, mode, extra in CASES:
        if only is not None and name not in only:
            continue
        count = max(1, int(count * args.scale))
        source = SAME_DOCUMENT.get(name) or YAML_FORM_OF.get(name) or name
        json_doc = os.path.join(work, f"{source}.json")
        t0 = time.perf_counter()
        if not (os.path.exists(json_doc) and (args.keep or source in made)):
            write_json_document(json_doc, gen, count)
            made.add(source)
        with open(json_doc, encoding="utf-8") as f:
            members = json.load(f)
        text = members["data"]
        doc = json_doc
        if name in YAML_FORM_OF:
            doc = os.path.join(work, f"{name}.yaml")
            if not (args.keep and os.path.exists(doc)):
                with open(doc, "w", encoding="utf-8") as f:
                    f.write(f"kind: {members['kind']}\ndata: {text}\napi_version: \"{members['api_version']}\"\n")
        gen_s = time.perf_counter() - t0
        b64 = os.path.join(work, f"{name}.b64")
        nbytes = len(text) // 4 * 3 - text[-2:].count("=")
        with open(b64, "w", encoding="ascii") as f:
            f.write(text)
        out = os.path.join(work, f"{name}.out.json")

        cmd_times, b64_times, peak, failure = [], [], 0, None
        for _ in range(args.runs):
            try:
                if args.to_file:
                    s, rss, _ = timed([args.bin, doc, out, "--mode", mode] + extra)
                else:
                    with open(out, "wb") as f:
                        s, rss, _ = timed([args.bin, doc, "--mode", mode] + extra, stdout=f)
            except RuntimeError as e:
                failure = str(e)
                break
            cmd_times.append(s)
            peak = max(peak, rss)
            with open(b64, "rb") as f:
                s, _, _ = timed(["base64", "-d"], stdin=f)
            b64_times.append(s)
        if failure is not None:
            print(f"{name}: {failure}", file=sys.stderr)
            continue
        best_cmd, best_b64 = statistics.median(cmd_times), statistics.median(b64_times)
        out_size = os.path.getsize(out)
        rows.append((name, count, nbytes, out_size, best_cmd, best_b64, peak))
        print(f"{name}: {count} items, {nbytes} bytes of braxel, made in {gen_s:.1f} s", file=sys.stderr)
    if not args.keep:
        shutil.rmtree(work)

    print(f"{'artifact':<16} {'items':>9} {'braxel MB':>10} {'output MB':>10} {'codegen s':>10} "
          f"{'base64 -d s':>12} {'ratio':>7} {'us/item':>8} {'peak MB':>8}")
    per_item, peaks = {}, {}
    for name, count, nbytes, out_size, cmd, b64s, peak in rows:
        ratio = cmd / b64s if b64s > 0 else float("inf")
        per_item[name] = (cmd / count, cmd)
        peaks[name] = peak
        print(f"{name:<16} {count:>9} {nbytes / 1e6:>10.2f} {out_size / 1e6:>10.2f} {cmd:>10.3f} "
              f"{b64s:>12.3f} {ratio:>7.1f} {cmd / count * 1e6:>8.2f} {peak / 1024:>8.1f}")
    if "model_list" in per_item:
        base_item, base_s = per_item["model_list"]
        for name in ("map_100k", "map_1m"):
            if name in per_item:
                print(f"{name}: {per_item[name][0] / base_item:.2f}x the list's time per element")
        if "model_list2m" in per_item:
            print(f"model_list2m: {per_item['model_list2m'][1] / base_s:.2f}x the 1,000,000-element list's time")
    for name, source in YAML_FORM_OF.items():
        if name in per_item and source in per_item:
            print(f"{name}: {per_item[name][1] / per_item[source][1]:.2f}x the time and "
                  f"{peaks[name] / peaks[source]:.2f}x the peak of its JSON form")
    return 0


if __name__ == "__main__":
    sys.exit(main())
