"""The command line and the file handling shared by the fixture writers.

A writer of binary fixtures keeps a table ``FIXTURES`` (name -> function
returning the bytes) and, if it has byte examples to hold its layouts to, a
generator ``_examples()`` of (name, bytes, expected hex).  Its ``main`` is then

    def main(argv=None):
        return fixture_main("Write ...", FIXTURES, fixtures_dir("records"), argv, _examples)

which gives the options: fixture names (default: all), --out, --list, --hex,
--check, and --selftest when there are examples.  A writer with more options
builds on ``fixture_parser`` and ``run_fixtures``; a writer of text documents
uses ``write_files``.
"""

from __future__ import annotations

import argparse
import os
import sys
from typing import Callable, Dict, Iterable, List, Optional, Tuple, Union

Fixtures = Dict[str, Callable[[], bytes]]
Examples = Callable[[], Iterable[Tuple[str, bytes, str]]]
Content = Union[bytes, str]


def fixtures_dir(name: str) -> str:
    """The folder tests/fixtures/<name> of this checkout."""
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(os.path.dirname(here), "fixtures", name)


def selftest(examples: Examples) -> int:
    """Compares every example's bytes with its expected hex; 1 if any differs."""
    bad = 0
    for name, got, want in examples():
        if got != bytes.fromhex(want):
            print(f"{name}: got {got.hex(' ')}, want {want}", file=sys.stderr)
            bad += 1
    return 1 if bad else 0


def check_or_write(path: str, content: Content, check: bool, label: str) -> bool:
    """Writes ``content`` to ``path`` (making its folder as needed), or with
    ``check`` compares it with the file there.  Text is read and written as
    UTF-8, bytes as they are.  True when the check finds the file missing or
    different (and says so on standard error under ``label``)."""
    text = isinstance(content, str)
    if check:
        try:
            if text:
                with open(path, encoding="utf-8") as f:
                    old: Optional[Content] = f.read()
            else:
                with open(path, "rb") as f:
                    old = f.read()
        except OSError:
            old = None
        if old != content:
            print(f"{label}: {path} differs from the writer's output", file=sys.stderr)
            return True
        return False
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    if text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(content)
    else:
        with open(path, "wb") as f:
            f.write(content)
    return False


def write_files(files: Dict[str, Content], folder: str, check: bool) -> int:
    """``check_or_write`` of each (path relative to ``folder``, content);
    the exit status: 1 if a check failed."""
    differ = 0
    for rel, content in files.items():
        differ += check_or_write(os.path.join(folder, rel), content, check, rel)
    return 1 if differ else 0


def _hex(data: bytes) -> str:
    return data.hex(" ")


def fixture_parser(description: str, out_dir: str, examples: Optional[Examples] = None) -> argparse.ArgumentParser:
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("names", nargs="*", help="fixtures to write (default: all)")
    ap.add_argument("--out", default=out_dir, help="output folder")
    ap.add_argument("--list", action="store_true", help="list the fixture names")
    ap.add_argument("--hex", action="store_true",
                    help="print the bytes of each fixture in hexadecimal instead of writing files")
    ap.add_argument("--check", action="store_true",
                    help="compare the fixtures with the files in the output folder instead of writing")
    if examples is not None:
        ap.add_argument("--selftest", action="store_true", help="check the layouts against the byte examples")
    return ap


def run_fixtures(args: argparse.Namespace, fixtures: Fixtures, examples: Optional[Examples] = None,
                 show: Optional[Callable[[bytes], str]] = None) -> int:
    """Carries out the options of ``fixture_parser``.  ``show``, when given,
    prints each fixture as ``name text`` instead of writing it (as --hex does
    with the hexadecimal); --check comes before either."""
    if examples is not None and args.selftest:
        return selftest(examples)
    if args.list:
        for name in fixtures:
            print(name)
        return 0
    names: List[str] = args.names or list(fixtures)
    unknown = [n for n in names if n not in fixtures]
    if unknown:
        print("unknown fixture: " + ", ".join(unknown), file=sys.stderr)
        return 2
    if show is None and args.hex:
        show = _hex
    differ = 0
    for name in names:
        data = fixtures[name]()
        if not args.check and show is not None:
            print(f"{name} {show(data)}")
        else:
            differ += check_or_write(os.path.join(args.out, name + ".bin"), data, args.check, name)
    return 1 if differ else 0


def fixture_main(description: str, fixtures: Fixtures, out_dir: str, argv: Optional[List[str]] = None,
                 examples: Optional[Examples] = None) -> int:
    args = fixture_parser(description, out_dir, examples).parse_args(argv)
    return run_fixtures(args, fixtures, examples)
