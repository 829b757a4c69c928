#!/usr/bin/env python3
"""Artifact documents (JSON and YAML) for the intake's tests.

The payload bytes are written with the independent writer of
braxel_fixture.py; the documents are written here as text, so that layouts a
serialiser would not produce (repeated keys, plain YAML scalars that resolve to
numbers, bad Base64) can be spelt out.

    python3 tests/tools/fixture_intake.py            # write tests/fixtures/intake/
    python3 tests/tools/fixture_intake.py --check    # compare with the files there
"""

from __future__ import annotations

import argparse
import json
import os
import sys
from typing import Callable, Dict, List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import braxel_fixture as bf  # noqa: E402
from fixture_cli import fixtures_dir, write_files  # noqa: E402


def q(s: str) -> str:
    """A JSON string literal (also a valid YAML double-quoted scalar for ASCII)."""
    return json.dumps(s)


def json_doc(members: List[tuple]) -> str:
    """An object with the members in order, repeated keys kept."""
    return "{" + ", ".join(f"{q(k)}: {v}" for k, v in members) + "}\n"


def yaml_doc(members: List[tuple]) -> str:
    return "".join(f"{k}: {v}\n" for k, v in members)


# Payloads.

SHOW_TEXT = 'intake fixture: "quoted" text, 100% \\ plain'


def show_in_place() -> bytes:
    return bf.encode(SHOW_TEXT)


def show_behind_pointers() -> bytes:
    w = bf.Writer()
    at = w.put(bf.Str(SHOW_TEXT))
    p1 = w.put(bf.Ptr(at))
    return w.finish(bf.Ptr(w.put(bf.Ptr(p1))))


def string_past_end() -> bytes:
    # A string declaring 9 bytes of which 2 are present, then the trailer.
    return bytes([0x49]) + b"hi" + bytes([2])


def pointer_before_start() -> bytes:
    # A pointer at offset 0: its target would be offset -1.
    return bytes([0xF0, 0x00])


def not_a_string() -> bytes:
    return bf.encode([1, 2])


B64 = bf.to_base64

DOCS: Dict[str, Callable[[], str]] = {
    # Valid "show" artifacts.
    "show.json": lambda: json_doc([("kind", q("show")), ("data", q(B64(show_in_place()))),
                                   ("api_version", q("v17"))]),
    "show.yaml": lambda: yaml_doc([("kind", "show"), ("data", B64(show_in_place())),
                                   ("api_version", "'v17'")]),
    "show_pointers.json": lambda: json_doc([("api_version", q("1.0")), ("other", "[1, {\"x\": null}]"),
                                            ("data", q(B64(show_behind_pointers()))),
                                            ("kind", q("show"))]),
    "show_pointers.yaml": lambda: ("# a comment before the document\n"
                                   + yaml_doc([("api_version", '"1.0"'), ("other", "[1, {x: ~}]"),
                                               ("data", "|-\n  " + B64(show_behind_pointers())),
                                               ("kind", "show")])
                                   + "---\nkind: mir.model\n"),
    # Repeated keys: the first occurrence counts.
    "duplicate_kind.json": lambda: json_doc([("kind", q("show")), ("data", q(B64(show_in_place()))),
                                             ("api_version", q("1")), ("kind", q("Mir.Model")),
                                             ("data", "42")]),
    "duplicate_kind.yaml": lambda: yaml_doc([("kind", "show"), ("data", B64(show_in_place())),
                                             ("api_version", "'1'"), ("kind", "Mir.Model"),
                                             ("data", "42")]),
    # Members of the wrong type.
    "api_version_number.json": lambda: json_doc([("kind", q("show")), ("data", q(B64(show_in_place()))),
                                                 ("api_version", "1")]),
    "api_version_number.yaml": lambda: yaml_doc([("kind", "show"), ("data", B64(show_in_place())),
                                                 ("api_version", "1.0")]),
    "data_missing.json": lambda: json_doc([("kind", q("show")), ("api_version", q("1"))]),
    "data_missing.yaml": lambda: yaml_doc([("kind", "show"), ("api_version", "'1'")]),
    "data_resolves_to_bool.yaml": lambda: yaml_doc([("kind", "show"), ("data", "off"),
                                                    ("api_version", "'1'")]),
    "not_object.json": lambda: "[\"kind\", \"show\"]\n",
    "not_object.yaml": lambda: "- kind\n- show\n",
    "no_document.yaml": lambda: "# nothing here\n",
    # Kinds.
    "unknown_kind.json": lambda: json_doc([("kind", q("Mir.Model")), ("data", q("not Base64!")),
                                           ("api_version", q("1"))]),
    "unknown_kind.yaml": lambda: yaml_doc([("kind", "Mir.Model"), ("data", "not Base64!"),
                                           ("api_version", "'1'")]),
    # Bad data.
    "base64_malformed.json": lambda: json_doc([("kind", q("show")), ("data", q("QmhpAg=*")),
                                               ("api_version", q("1"))]),
    "base64_malformed.yaml": lambda: yaml_doc([("kind", "show"), ("data", "QmhpA#g=="),
                                               ("api_version", "'1'")]),
    "base64_padding.json": lambda: json_doc([("kind", q("show")), ("data", q("QmhpAg")),
                                             ("api_version", q("1"))]),
    "base64_padding.yaml": lambda: yaml_doc([("kind", "show"), ("data", "QmhpAg="),
                                             ("api_version", "'1'")]),
    "empty_data.json": lambda: json_doc([("kind", q("show")), ("data", q("")), ("api_version", q("1"))]),
    "empty_data.yaml": lambda: yaml_doc([("kind", "show"), ("data", "''"), ("api_version", "'1'")]),
    "string_past_end.json": lambda: json_doc([("kind", q("show")), ("data", q(B64(string_past_end()))),
                                              ("api_version", q("1"))]),
    "pointer_before_start.yaml": lambda: yaml_doc([("kind", "show"), ("data", B64(pointer_before_start())),
                                              ("api_version", "'1'")]),
    "not_a_string.json": lambda: json_doc([("kind", q("show")), ("data", q(B64(not_a_string()))),
                                           ("api_version", q("1"))]),
    "not_a_string.yaml": lambda: yaml_doc([("kind", "show"), ("data", B64(not_a_string())),
                                           ("api_version", "'1'")]),
}


def main(argv: Optional[List[str]] = None) -> int:
    ap = argparse.ArgumentParser(description="Write the intake's artifact documents.")
    ap.add_argument("--out", default=fixtures_dir("intake"), help="output folder")
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing")
    args = ap.parse_args(argv)
    return write_files({name: make() for name, make in DOCS.items()}, args.out, args.check)


if __name__ == "__main__":
    sys.exit(main())
