#!/usr/bin/env python3
"""Checks that the modules of each layer form a one-way order, as the layers do.

A module is a folder of a layer (kit/pp, kit/log, api/mir, ...); module A uses module B when a file in A includes
"LAYER/B/...". The check fails, naming the include lines of one cycle, when two or more modules of a layer use each
other round a cycle, and when a layer includes a layer above it (codegen -> api -> kit is the only direction).

    tests/tools/module_order.py SOURCE_DIR
"""
import os
import re
import sys

# Lowest first: a layer may include itself and the layers before it.
LAYERS = ["kit", "api", "codegen"]
INCLUDE = re.compile(r'\s*#\s*include\s*"((kit|api|codegen)/[^"]+)"')
SOURCE_SUFFIXES = (".hpp", ".cpp", ".h", ".ipp", ".inc")


def module_of(layer, path):
    """The module of a path ("kit/log/logger.hpp" -> "log", "codegen/lib/driver.hpp" -> "lib"); None at a layer's root."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else None


def scan(root, layer):
    """Uses of one layer's modules: {module: {used module: [(file, line, included path), ...]}}, and layer breaches."""
    uses, breaches = {}, []
    base = os.path.join(root, layer)
    for folder, dirs, files in os.walk(base):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            mod = module_of(layer, rel)
            if mod is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included, inc_layer = m.group(1), m.group(2)
                    if LAYERS.index(inc_layer) > LAYERS.index(layer):
                        breaches.append(f"{rel}:{lineno} includes {included} (a layer above {layer})")
                        continue
                    if inc_layer != layer:
                        continue
                    used = module_of(layer, included)
                    if used is not None and used != mod:
                        uses.setdefault(mod, {}).setdefault(used, []).append((rel, lineno, included))
    return uses, breaches


def find_cycle(uses):
    """One cycle of modules as a list [a, b, ..., a], or None when the modules form a one-way order."""
    state = {}  # absent: not seen, 1: on the current path, 2: done
    path = []

    def visit(m):
        state[m] = 1
        path.append(m)
        for n in sorted(uses.get(m, {})):
            if state.get(n) == 1:
                return path[path.index(n):] + [n]
            if n not in state:
                found = visit(n)
                if found:
                    return found
        path.pop()
        state[m] = 2
        return None

    for m in sorted(uses):
        if m not in state:
            found = visit(m)
            if found:
                return found
    return None


def order(uses):
    """The modules, each after every module it uses (only called when there is no cycle)."""
    done, out = set(), []

    def visit(m):
        if m in done:
            return
        done.add(m)
        for n in sorted(uses.get(m, {})):
            visit(n)
        out.append(m)

    for m in sorted(set(uses) | {n for used in uses.values() for n in used}):
        visit(m)
    return out


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    root = argv[1]
    failed = False
    for layer in LAYERS:
        if not os.path.isdir(os.path.join(root, layer)):
            continue
        uses, breaches = scan(root, layer)
        for b in breaches:
            print(b)
            failed = True
        cycle = find_cycle(uses)
        if cycle:
            failed = True
            print(f"module cycle in {layer}/: " + " -> ".join(cycle))
            for a, b in zip(cycle, cycle[1:]):
                for rel, lineno, included in uses[a][b]:
                    print(f"  {rel}:{lineno} includes {included}")
        else:
            print(f"{layer}/: " + " < ".join(order(uses)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
