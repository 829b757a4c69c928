#!/usr/bin/env python3
"""Braxel layouts of the core vocabulary, written apart from the C++ codecs.

Identifiers, identifier sets, constants, builtin records, type definitions,
sub-anchors, anchors and the small records of results, each as a function
``write_<type>(w, value) -> Imm`` in the style of braxel_fixture.py, with the
sharing that the C++ writers install (identifiers, content names, constants,
builtin records by identifier, sub-anchors and their file names).  Values are
plain Python tuples:

  uid       ("x", ("gen", 12, "local" | "temp")) | ("x", ("persistent",))
            | ("x", ("cname", cname)) | ("x", ("builtin", kind))
  cname     (name, hash_bytes, is_key)
  kind      ("logic_core" | "special" | "tactic" | "decomp", name)
  const     ("float", x) | ("float32", x) | ("string", s) | ("z", n) | ("q", num, den)
            | ("real", s) | ("uid", uid) | ("bool", b)

The command line writes the fixtures of ``FIXTURES`` into tests/fixtures/vocab
(or checks them with --check).
"""

from __future__ import annotations

import os
import struct
import sys
from typing import Callable, Dict, List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from braxel_fixture import (NULL, Blob, Bool, Cstor0, F32, F64, Imm, Int, Str, Writer,  # noqa: E402
                            list_, lst, opt, record, variant)
import fixture_api as api  # noqa: E402
from fixture_cli import fixture_main, fixtures_dir  # noqa: E402

# ---------------------------------------------------------------------------
# Content names: the layout of fixture_api.py (a non-empty hash is always a
# Blob of its own).


def write_cname(w: Writer, c) -> Imm:
    return api.write_cname(w, *c)


# ---------------------------------------------------------------------------
# Builtin kinds, identifiers, identifier sets.

KINDS = {"logic_core": 0, "special": 1, "tactic": 2, "decomp": 3}


def write_kind(w: Writer, k) -> Imm:
    tag, name = k
    return variant(w, KINDS[tag], [lambda: Str(name)])


def _view_key(v):
    return v


def write_view(w: Writer, v) -> Imm:
    tag = v[0]
    if tag == "gen":
        _, ident, gk = v
        return variant(w, 0, [lambda: Int(ident), lambda: Cstor0(0 if gk == "local" else 1)])
    if tag == "persistent":
        return Cstor0(1)
    if tag == "cname":
        return variant(w, 2, [lambda: write_cname(w, v[1])])
    if tag == "builtin":
        return variant(w, 3, [lambda: write_kind(w, v[1])])
    raise ValueError(v)


def write_uid(w: Writer, u) -> Imm:
    name, view = u
    return w.shared("uid", (name, _view_key(view)),
                    lambda: record(w, [lambda: Str(name), lambda: write_view(w, view)]))


def uid_key(u):
    """The identifiers' order: by name (bytes), then by view."""
    name, view = u
    order = {"gen": 0, "persistent": 1, "cname": 2, "builtin": 3}[view[0]]
    if view[0] == "gen":
        rest = (view[1], 0 if view[2] == "local" else 1)
    elif view[0] == "cname":
        rest = (view[1][0].encode(), view[1][1], view[1][2])
    elif view[0] == "builtin":
        rest = (KINDS[view[1][0]], view[1][1].encode())
    else:
        rest = ()
    return (name.encode(), order, rest)


def write_uid_set(w: Writer, uids, keep_order: bool = False) -> Imm:
    items = list(uids) if keep_order else sorted(set(uids), key=uid_key)
    return lst(w, items, write_uid)


# ---------------------------------------------------------------------------
# Big integers, rationals, constants.


def z_blob(n: int) -> Blob:
    return Blob(api.z_bytes(n))


def write_q(w: Writer, num: int, den: int) -> Imm:
    return api.write_q(w, (num, den))


def _const_key(c):
    if c[0] in ("float", "float32"):
        return ("float", struct.pack("<d", c[1]))
    return c


def write_const(w: Writer, c) -> Imm:
    tag = c[0]

    def make() -> Imm:
        if tag == "float":
            return variant(w, 0, [lambda: F64(c[1])])
        if tag == "float32":
            return variant(w, 0, [lambda: F32(c[1])])
        if tag == "string":
            return variant(w, 1, [lambda: Str(c[1])])
        if tag == "z":
            return variant(w, 2, [lambda: z_blob(c[1])])
        if tag == "q":
            return variant(w, 3, [lambda: write_q(w, c[1], c[2])])
        if tag == "real":
            return variant(w, 4, [lambda: Str(c[1])])
        if tag == "uid":
            return variant(w, 5, [lambda: write_uid(w, c[1])])
        if tag == "bool":
            return variant(w, 6, [lambda: Bool(c[1])])
        raise ValueError(c)

    return w.shared("const", _const_key(c), make)


# ---------------------------------------------------------------------------
# Builtin records (shared by identifier alone).


def write_builtin_fun(w: Writer, f) -> Imm:
    uid, kind, lassoc, comm, conn = f
    return w.shared("builtin_fun", (uid[0], _view_key(uid[1])),
                    lambda: record(w, [lambda: write_uid(w, uid), lambda: write_kind(w, kind),
                                       lambda: Bool(lassoc), lambda: Bool(comm), lambda: Bool(conn)]))


def write_builtin_ty(w: Writer, t) -> Imm:
    uid, kind = t
    return w.shared("builtin_ty", (uid[0], _view_key(uid[1])),
                    lambda: record(w, [lambda: write_uid(w, uid), lambda: write_kind(w, kind)]))


# ---------------------------------------------------------------------------
# Type views and definitions.  They are generic in the type held by the rows:
# ``write_ty`` writes one (here a plain string by default; the MIR's
# definitions pass their own type writer).


TyWriter = Callable[[Writer, object], Imm]


def write_str_ty(w: Writer, ty) -> Imm:
    return Str(ty)


def write_opt_str(w: Writer, s: Optional[str]) -> Imm:
    return opt(w, s, write_str_ty)


def write_adt_row(w: Writer, row, write_ty: TyWriter = write_str_ty) -> Imm:
    c, labels, args, doc = row
    return record(w, [
        lambda: write_uid(w, c),
        lambda: opt(w, labels, lambda w2, ls: lst(w2, ls, write_uid)),
        lambda: lst(w, args, write_ty),
        lambda: write_opt_str(w, doc)])


def write_rec_row(w: Writer, row, write_ty: TyWriter = write_str_ty) -> Imm:
    f, ty, doc = row
    return record(w, [lambda: write_uid(w, f), lambda: write_ty(w, ty), lambda: write_opt_str(w, doc)])


def write_decl(w: Writer, d, write_ty: TyWriter = write_str_ty) -> Imm:
    tag = d[0]
    if tag == "algebraic":
        return variant(w, 0, [lambda: list_(w, [lambda r=r: write_adt_row(w, r, write_ty) for r in d[1]])])
    if tag == "record":
        return variant(w, 1, [lambda: list_(w, [lambda r=r: write_rec_row(w, r, write_ty) for r in d[1]])])
    if tag == "skolem":
        return Cstor0(3)
    if tag == "builtin":
        return variant(w, 4, [lambda: write_builtin_ty(w, d[1])])
    if tag == "other":
        return Cstor0(5)
    raise ValueError(d)


def write_def_poly(w: Writer, d, write_ty: TyWriter = write_str_ty) -> Imm:
    name, params, decl, clique, timeout = d
    return record(w, [
        lambda: write_uid(w, name),
        lambda: lst(w, params, write_uid),
        lambda: write_decl(w, decl, write_ty),
        lambda: opt(w, clique, write_uid_set),
        lambda: opt(w, timeout, lambda w2, n: Int(n))])


# ---------------------------------------------------------------------------
# Sub-anchors and anchors.


def write_fname(w: Writer, s: str) -> Imm:
    return w.shared("fname", s, lambda: Str(s), max_string_size=12)


def write_sub_anchor(w: Writer, sa) -> Imm:
    fname, anchor = sa
    return w.shared("sub_anchor", sa, lambda: record(w, [lambda: write_fname(w, fname), lambda: Int(anchor)]))


def write_anchor(w: Writer, a) -> Imm:
    tag = a[0]
    if tag == "named":
        return variant(w, 0, [lambda: write_cname(w, a[1])])
    if tag == "eval":
        return variant(w, 1, [lambda: Int(a[1])])
    if tag == "proof_check":
        return variant(w, 2, [lambda: write_anchor(w, a[1])])
    if tag == "decomp":
        return variant(w, 3, [lambda: write_anchor(w, a[1])])
    raise ValueError(a)


# ---------------------------------------------------------------------------
# Small records.


def write_upto(w: Writer, n: int) -> Imm:
    return variant(w, 0, [lambda: Int(n)])


def write_archive(w: Writer, ty: str, compressed: bool, data: bytes) -> Imm:
    return record(w, [lambda: Str(ty), lambda: Bool(compressed), lambda: Blob(data)])


def write_as_trigger(w: Writer, t) -> Imm:
    if t == "none":
        return Cstor0(0)
    if t == "anon":
        return Cstor0(1)
    if t == "rw":
        return Cstor0(3)
    return variant(w, 2, [lambda: Int(t)])


# ---------------------------------------------------------------------------
# Named fixtures.

HASH_A = bytes(range(32))
CNAME_F = ("f", HASH_A, True)

X_LOCAL = ("x", ("gen", 116441, "local"))
X_TEMP = ("x", ("gen", 7, "temp"))
P = ("p", ("persistent",))
F_CNAME = ("f", ("cname", CNAME_F))
AND = ("and", ("builtin", ("logic_core", "and")))


def _top_list(write_items: Callable[[Writer], List[Imm]]) -> bytes:
    w = Writer()
    return w.finish(w.array(write_items(w)))


def fx_uid_views() -> bytes:
    # Every view, then the first identifier again (a pointer to its array).
    def items(w):
        return [write_uid(w, u) for u in (X_LOCAL, X_TEMP, P, F_CNAME, AND, X_LOCAL)]
    return _top_list(items)


def fx_uid_set_unordered() -> bytes:
    # Decreasing order with a duplicate: reads as the set {a/1 b c}.
    a, b, c = ("a", ("gen", 1, "local")), ("b", ("persistent",)), ("c", ("persistent",))
    w = Writer()
    return w.finish(write_uid_set(w, [c, b, a, b], keep_order=True))


def fx_uid_set() -> bytes:
    a, b, c = ("a", ("gen", 1, "local")), ("b", ("persistent",)), ("c", ("persistent",))
    w = Writer()
    return w.finish(write_uid_set(w, [c, b, a]))


CONSTS = [("float", 1.0), ("string", 'a"b'), ("z", -7), ("q", 1, 2), ("real", "3.14"),
          ("uid", P), ("bool", True), ("float", 1.0), ("float", -0.0), ("float", 0.0),
          ("z", 1 << 70), ("q", -1, 0)]


def fx_consts() -> bytes:
    return _top_list(lambda w: [write_const(w, c) for c in CONSTS])


def fx_const_float32() -> bytes:
    w = Writer()
    return w.finish(write_const(w, ("float32", 0.1)))


FUN_ID = ("plus", ("builtin", ("logic_core", "+")))


def fx_builtin_funs() -> bytes:
    # Two records with one identifier: the second is the first one.
    def items(w):
        kind = ("logic_core", "+")
        return [write_builtin_fun(w, (FUN_ID, kind, False, True, False)),
                write_builtin_fun(w, (FUN_ID, kind, True, False, True))]
    return _top_list(items)


def fx_builtin_ty() -> bytes:
    w = Writer()
    return w.finish(write_builtin_ty(w, (("int", ("builtin", ("special", "int"))), ("special", "int"))))


OPTION = ("option", ("gen", 3, "local"))
ALPHA = ("a", ("gen", 4, "local"))
NONE_C = ("None", ("gen", 5, "local"))
SOME_C = ("Some", ("gen", 6, "local"))


def fx_def_algebraic() -> bytes:
    rows = [(NONE_C, None, [], None), (SOME_C, [ALPHA], ["a"], "the value")]
    w = Writer()
    return w.finish(write_def_poly(w, (OPTION, [ALPHA], ("algebraic", rows), [OPTION], 5)))


POINT = ("point", ("gen", 8, "local"))
FX = ("x", ("gen", 9, "local"))
FY = ("y", ("gen", 10, "local"))


def fx_def_record() -> bytes:
    rows = [(FX, "int", None), (FY, "int", "ordinate")]
    w = Writer()
    return w.finish(write_def_poly(w, (POINT, [], ("record", rows), None, None)))


def fx_def_builtin() -> bytes:
    ty = (("int", ("builtin", ("special", "int"))), ("special", "int"))
    w = Writer()
    return w.finish(write_def_poly(w, (ty[0], [], ("builtin", ty), None, 2)))


def fx_def_alias() -> bytes:
    # An alias body: its target is of the empty type, so reading fails.
    w = Writer()
    body = variant(w, 2, [lambda: Int(0), lambda: NULL])
    top = record(w, [lambda: write_uid(w, POINT), lambda: list_(w, []), lambda: body, lambda: NULL, lambda: NULL])
    return w.finish(top)


LONG_FILE = "src/long_file_name.iml"  # 22 bytes: written once
SHORT_FILE = "a.iml"


def fx_sub_anchors() -> bytes:
    def items(w):
        return [write_sub_anchor(w, sa) for sa in
                [(LONG_FILE, 1), (LONG_FILE, 2), (SHORT_FILE, -1), (SHORT_FILE, 3), (LONG_FILE, 1)]]
    return _top_list(items)


def fx_anchors() -> bytes:
    def items(w):
        return [write_anchor(w, a) for a in
                [("named", CNAME_F), ("eval", 3), ("proof_check", ("eval", 3)),
                 ("decomp", ("proof_check", ("eval", -5)))]]
    return _top_list(items)


def fx_small_records() -> bytes:
    def items(w):
        return [write_upto(w, 100), F64(3725.5), F32(0.5), Int(61),
                write_archive(w, "Mir.Term.t", True, bytes(range(10))),
                write_as_trigger(w, "none"), write_as_trigger(w, "anon"),
                write_as_trigger(w, -3), write_as_trigger(w, "rw")]
    return _top_list(items)


FIXTURES: Dict[str, Callable[[], bytes]] = {
    "uid_views": fx_uid_views,
    "uid_set": fx_uid_set,
    "uid_set_unordered": fx_uid_set_unordered,
    "consts": fx_consts,
    "const_float32": fx_const_float32,
    "builtin_funs": fx_builtin_funs,
    "builtin_ty": fx_builtin_ty,
    "def_algebraic": fx_def_algebraic,
    "def_record": fx_def_record,
    "def_builtin": fx_def_builtin,
    "def_alias": fx_def_alias,
    "sub_anchors": fx_sub_anchors,
    "anchors": fx_anchors,
    "small_records": fx_small_records,
}


def main(argv: Optional[List[str]] = None) -> int:
    return fixture_main("Write braxel fixtures of the core vocabulary.",
                        FIXTURES, fixtures_dir("vocab"), argv)


if __name__ == "__main__":
    sys.exit(main())
