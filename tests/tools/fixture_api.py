#!/usr/bin/env python3
"""Braxel layouts of the API's core vocabulary, for test fixtures.

Built on the independent writer of ``braxel_fixture`` (its ``Writer``,
immediates and the record / variant / option / list helpers), and written from
the layout rules alone, apart from the C++ encoders: the C++ tests decode these
fixtures and check that our writers produce the very same bytes.

Layouts here (``write_<type>(w, value) -> Imm``):

* ``write_z``: an arbitrary-precision integer, a Blob of v = 2|z| + sign,
  little-endian in whole 64-bit words (0: the empty blob).
* ``write_q``: a rational (num, den) as the record [num; den].
* ``write_chash``: a content hash, a Blob shared within the buffer (every
  non-empty hash written once as a value of its own and pointed to).
* ``write_cname``: a content-addressed name, tag 6 around the record
  [name; chash; is_key], shared within the buffer.
* ``write_builtin_kind``: a builtin kind, a one-argument constructor
  (index 0 Logic_core, 1 Special, 2 Tactic, 3 Decomp) holding the name.

Later layouts (identifiers, constants, MIR types and terms, ...) belong next
to these, in the same style.  The command line writes the fixtures of
``FIXTURES`` into tests/fixtures/api/ (or checks them with --check).
"""

from __future__ import annotations

import hashlib
import os
import sys
from typing import Callable, Dict as TDict, List, Optional, Tuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from braxel_fixture import (  # noqa: E402
    Blob,
    Bool,
    Imm,
    Str,
    Writer,
    list_,
    lst,
    record,
    variant,
)
from fixture_cli import fixture_main, fixtures_dir  # noqa: E402

# ---------------------------------------------------------------------------
# Numbers.


def z_bytes(z: int) -> bytes:
    v = 2 * abs(z) + (1 if z < 0 else 0)
    if v == 0:
        return b""
    words = (v.bit_length() + 63) // 64
    return v.to_bytes(8 * words, "little")


def write_z(w: Writer, z: int) -> Imm:
    return Blob(z_bytes(z))


def write_q(w: Writer, q: Tuple[int, int]) -> Imm:
    num, den = q
    return record(w, [lambda: write_z(w, num), lambda: write_z(w, den)])


# ---------------------------------------------------------------------------
# Content hashes and names.


def digest(data: bytes) -> bytes:
    """BLAKE2b-256 without key."""
    return hashlib.blake2b(data, digest_size=32).digest()


def write_chash(w: Writer, h: bytes) -> Imm:
    return w.shared("chash", h, lambda: Blob(h), max_string_size=0)


def write_cname(w: Writer, name: str, h: bytes, is_key: bool) -> Imm:
    def make() -> Imm:
        arr = record(w, [lambda: Str(name), lambda: write_chash(w, h), lambda: Bool(is_key)])
        return w.tag(6, arr)

    return w.shared("cname", (name, h, is_key), make)


# ---------------------------------------------------------------------------
# Builtin kinds.

BUILTIN_KINDS = {"Logic_core": 0, "Special": 1, "Tactic": 2, "Decomp": 3}


def write_builtin_kind(w: Writer, kind: str, name: str) -> Imm:
    return variant(w, BUILTIN_KINDS[kind], [lambda: Str(name)])


# ---------------------------------------------------------------------------
# Fixtures.  Each top value is a list, so that one fixture holds many cases.

Z_VALUES = [0, 1, -1, 2, 2**63, -(2**63), 2**64 - 1, 2**64, -(2**64), 2**200 - 1,
            -123456789012345678901234567890]
Q_VALUES = [(0, 1), (1, 2), (-1, 2), (5, 1), (1, 0), (-1, 0), (0, 0),
            (-98765432109876543210, 12345678901234567891), (2**70, 3)]
H1 = digest(b"one")
H2 = digest(b"two")
CHASH_VALUES = [H1, H2, H1, H1, b"", b"\xde\xad\xbe\xef"]
CNAME_VALUES = [("f", H1, True), ("g", H1, False), ("f", H1, True), ("a/b", H2, True),
                ("long name past twenty bytes", H2, False), ("g", H1, False)]
KIND_VALUES = [("Logic_core", "and"), ("Special", "ite"), ("Tactic", "auto"), ("Decomp", ""),
               ("Special", "x" * 30)]


def fx_z_values() -> bytes:
    w = Writer()
    return w.finish(lst(w, Z_VALUES, write_z))


def fx_q_values() -> bytes:
    w = Writer()
    return w.finish(lst(w, Q_VALUES, write_q))


def fx_chash_shared() -> bytes:
    w = Writer()
    return w.finish(lst(w, CHASH_VALUES, write_chash))


def fx_cname_shared() -> bytes:
    w = Writer()
    return w.finish(list_(w, [lambda c=c: write_cname(w, *c) for c in CNAME_VALUES]))


def fx_builtin_kinds() -> bytes:
    w = Writer()
    return w.finish(list_(w, [lambda k=k: write_builtin_kind(w, *k) for k in KIND_VALUES]))


FIXTURES: TDict[str, Callable[[], bytes]] = {
    "z_values": fx_z_values,
    "q_values": fx_q_values,
    "chash_shared": fx_chash_shared,
    "cname_shared": fx_cname_shared,
    "builtin_kinds": fx_builtin_kinds,
}


# Byte examples of the layouts: (name, bytes, hex).
def _examples():
    w = Writer()
    for z, h in [(0, "50"), (1, "58 02 00 00 00 00 00 00 00"), (-1, "58 03 00 00 00 00 00 00 00"),
                 (2**63, "5f 01 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00")]:
        yield f"z {z}", write_z(w, z).encode(0), h
    w = Writer()
    yield "builtin Special ite", w.finish(write_builtin_kind(w, "Special", "ite")), "b1 43 69 74 65 04"
    w = Writer()
    yield ("cname x/zeros key", w.finish(write_cname(w, "x", bytes(32), True)),
           "5f 11" + " 00" * 32 + " 63 41 78 ff 15 01 86 f6 01")


def main(argv: Optional[List[str]] = None) -> int:
    return fixture_main("Write braxel fixtures of the API's types.",
                        FIXTURES, fixtures_dir("api"), argv, _examples)


if __name__ == "__main__":
    sys.exit(main())
