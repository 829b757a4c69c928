#!/usr/bin/env python3
"""Checks that the braxel decoder's internals stay inside kit/braxel.

The decoder keeps its implementation details in `Decode::detail`; a reader elsewhere (a MIR term reader, a generated
codec) goes through the decoder's public functions and the decode cache's protocol (kit/braxel/decode_cache.hpp), so
that the claim / fill / undo-on-failure rules live in one place. The check fails, naming each line, when a source file
outside kit/braxel names `Decode::detail`, directly, through a namespace alias of `Decode`, or inside a block that
reopens the `Decode` namespace.

    tests/tools/decode_internals.py SOURCE_DIR
"""
import os
import re
import sys

FOLDERS = ["kit", "api", "codegen", "tests", "fuzz", "bench", "examples"]
OWNER = os.path.join("kit", "braxel")
SOURCE_SUFFIXES = (".hpp", ".cpp", ".h", ".ipp", ".inc")

ALIAS = re.compile(r"\bnamespace\s+(\w+)\s*=\s*(?:::)?(?:orvanekit::)?braxel::Decode\s*;")
REOPEN = re.compile(r"\bnamespace\s+(?:::)?(?:orvanekit::)?braxel::Decode\s*\{")
CLOSE = re.compile(r"^\}\s*//\s*namespace\s+(?:orvanekit::)?braxel::Decode\s*$")


def uses_in(text):
    """(line number, line) of each use of the decoder's internals in one file's text."""
    lines = text.splitlines()
    aliases = {"Decode"} | {m.group(1) for m in ALIAS.finditer(text)}
    named = re.compile(r"\b(?:" + "|".join(sorted(aliases)) + r")::detail\b")
    found, reopened = [], False
    for lineno, line in enumerate(lines, 1):
        code = line.split("//", 1)[0]
        if REOPEN.search(code):
            reopened = True
        elif reopened and CLOSE.match(line.strip()):
            reopened = False
        if named.search(code) or (reopened and re.search(r"\bdetail::", code)):
            found.append((lineno, line.strip()))
    return found


def self_test():
    """The scanner on small cases, so that a change to it cannot silently pass everything."""
    cases = [
        ("namespace Dec = orvanekit::braxel::Decode;\nauto x = Dec::detail::cache_target(d, o);\n", 1),
        ("auto x = orvanekit::braxel::Decode::detail::cycle(o);\n", 1),
        ("namespace D = braxel::Decode;\nauto x = D::cache_target(d, o);  // not D::detail::\n", 0),
        ("namespace orvanekit::braxel::Decode {\nint f() { return detail::g(); }\n}  // namespace orvanekit::braxel::Decode\n"
         "int h() { return detail::g(); }\n", 1),
        ("namespace Json = kit::json;\nauto y = Json::detail::thing();\n", 0),
    ]
    for text, want in cases:
        got = len(uses_in(text))
        if got != want:
            print(f"decode_internals.py self-test: {got} uses found, {want} expected, in:\n{text}")
            return False
    return True


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    if not self_test():
        return 1
    root = argv[1]
    failed = 0
    for top in FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            rel_folder = os.path.relpath(folder, root)
            if rel_folder == OWNER or rel_folder.startswith(OWNER + os.sep):
                continue
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for lineno, line in uses_in(text):
                    print(f"{os.path.relpath(path, root)}:{lineno}: uses the decoder's internals: {line}")
                    failed += 1
    if failed:
        print(f"{failed} use(s) of Decode::detail outside {OWNER}: use the decoder's public functions and the "
              "decode cache's protocol (kit/braxel/decode_cache.hpp)")
        return 1
    print(f"no use of Decode::detail outside {OWNER}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
