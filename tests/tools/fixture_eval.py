#!/usr/bin/env python3
"""Braxel layouts of ordinals and evaluation values, written apart from the C++
codecs: the C++ tests read these fixtures and check that their writers give the
very same bytes, so that a fault made alike in a writer and its reader shows.

Values are plain Python tuples:

  ordinal   ("int", n) | ("cons", exponent, coefficient, rest)
  value     ("true",) | ("false",) | ("int", n) | ("real", num, den) | ("string", s)
            | ("cstor", idx, uid, [value]) | ("tuple", [value])
            | ("record", uid, [uid], [value]) | ("uid", uid) | ("closure", missing)
            | ("ordinal", ordinal)
  uid       as in fixture_vocab.py

Layouts: an ordinal's Int is constructor 0 holding the integer's blob; Cons is
constructor 1 with [exponent; coefficient; rest], the rest written first.  A
value is constructor 0 to 12 of its view (V_true and V_false without
arguments); the arrays of nested values are written in index order; a
descriptor comes after the array it describes.

The command line writes the fixtures of ``FIXTURES`` into tests/fixtures/eval
(or checks them with --check).
"""

from __future__ import annotations

import os
import sys
from typing import List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from braxel_fixture import Cstor0, Imm, Int, Str, Writer, lst, record, variant  # noqa: E402
import fixture_api as api  # noqa: E402
from fixture_cli import fixture_main, fixtures_dir  # noqa: E402
from fixture_vocab import write_uid  # noqa: E402


def write_ordinal(w: Writer, o) -> Imm:
    if o[0] == "int":
        return variant(w, 0, [lambda: api.write_z(w, o[1])])
    if o[0] == "cons":
        _, e, c, r = o
        return variant(w, 1, [lambda: write_ordinal(w, e), lambda: api.write_z(w, c), lambda: write_ordinal(w, r)])
    raise ValueError(o)


def write_value(w: Writer, v) -> Imm:
    tag = v[0]
    if tag in ("true", "false"):
        return Cstor0(0 if tag == "true" else 1)
    if tag == "int":
        return variant(w, 2, [lambda: api.write_z(w, v[1])])
    if tag == "real":
        return variant(w, 3, [lambda: api.write_q(w, (v[1], v[2]))])
    if tag == "string":
        return variant(w, 4, [lambda: Str(v[1])])
    if tag == "cstor":
        _, idx, u, args = v
        return variant(w, 5, [lambda: record(w, [lambda: Int(idx), lambda: write_uid(w, u)]),
                              lambda: lst(w, args, write_value)])
    if tag == "tuple":
        return variant(w, 6, [lambda: lst(w, v[1], write_value)])
    if tag == "record":
        _, u, fields, vals = v
        return variant(w, 7, [lambda: record(w, [lambda: write_uid(w, u), lambda: lst(w, fields, write_uid)]),
                              lambda: lst(w, vals, write_value)])
    if tag == "uid":
        return variant(w, 9, [lambda: write_uid(w, v[1])])
    if tag == "closure":
        return variant(w, 10, [lambda: record(w, [lambda: Int(v[1])])])
    if tag == "ordinal":
        return variant(w, 12, [lambda: write_ordinal(w, v[1])])
    raise ValueError(v)


# ---------------------------------------------------------------------------
# Fixtures: each top value is a list of cases.  The C++ tests build the same
# values in the same order.

OMEGA = ("cons", ("int", 1), 1, ("int", 0))
ORDINALS = [
    ("int", 0),
    ("int", 7),
    ("int", -3),
    ("int", 2**64),
    OMEGA,
    ("cons", OMEGA, 3, ("cons", ("int", 2), 1, ("int", 9))),
    ("cons", ("int", 0), 5, ("int", 0)),
]

P_NIL = ("[]", ("persistent",))
P_CONS = ("::", ("persistent",))
G_X = ("x", ("gen", 4, "local"))
P_PT = ("pt", ("persistent",))
P_A = ("a", ("persistent",))
P_B = ("b", ("persistent",))

VALUES = [
    ("true",),
    ("false",),
    ("int", 0),
    ("int", -42),
    ("int", 2**70),
    ("real", 1, 3),
    ("real", -7, 2),
    ("string", ""),
    ("string", "caf\u00e9 \"quoted\""),
    ("cstor", 1, P_CONS, [("int", 1), ("cstor", 0, P_NIL, [])]),
    ("tuple", [("true",), ("string", "s"), ("tuple", [])]),
    ("record", P_PT, [P_A, P_B], [("int", 1), ("int", 2)]),
    ("uid", G_X),
    ("closure", 2),
    ("ordinal", ("cons", OMEGA, 3, ("int", 1))),
]


def fx_ordinals() -> bytes:
    w = Writer()
    return w.finish(lst(w, ORDINALS, write_ordinal))


def fx_values() -> bytes:
    w = Writer()
    return w.finish(lst(w, VALUES, write_value))


FIXTURES = {
    "ordinals": fx_ordinals,
    "values": fx_values,
}


# Byte examples: an ordinal's constructor index comes first, and the rest of a
# Cons is written before its coefficient and exponent.
def _examples():
    w = Writer()
    yield "ordinal 0", w.finish(write_ordinal(w, ("int", 0))), "b0 50 01"
    w = Writer()
    yield ("ordinal w^2*3+5", w.finish(write_ordinal(w, ("cons", ("int", 2), 3, ("int", 5)))),
           "b0 58 0a 00 00 00 00 00 00 00 b0 58 04 00 00 00 00 00 00 00"
           " c1 03 fb 58 06 00 00 00 00 00 00 00 ff 10 0d")

def main(argv: Optional[List[str]] = None) -> int:
    return fixture_main("Write braxel fixtures of ordinals and evaluation values.",
                        FIXTURES, fixtures_dir("eval"), argv, _examples)


if __name__ == "__main__":
    sys.exit(main())
