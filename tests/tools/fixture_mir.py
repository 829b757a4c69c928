#!/usr/bin/env python3
"""Braxel layouts of MIR types and terms and of the MIR payloads of the three
artifact kinds the command converts, written apart from the C++ codecs.

Types (shared within one writer, as the type writer's sharing cache does):

  ty    ("var", uid) | ("arrow", ty, ty) | ("tuple", [ty]) | ("con", uid, [ty])
        | an Imm already written

Terms (shared within one writer likewise): (view, ty, sub_anchor | None) with

  view  ("const", const) | ("if", t, t, t) | ("apply", t, [t]) | ("var", uid, ty)
        | ("sym", applied) | ("construct", applied, [t], [uid] | None)
        | ("destruct", applied, i, t) | ("is_a", applied, t) | ("tuple", [t])
        | ("field", applied, t) | ("tuple_field", i, t)
        | ("record", [(applied, t)], t | None) | ("case", t, [(applied, t)], t | None)
        | ("sequence", [t], t)

A term may also be ``Afresh(term)``: written with the sharing cleared first.

Applied symbols, models, regions and decompositions take their layouts from
fixture_records.py with these term and type writers; identifiers, constants
and sub-anchors come from fixture_vocab.py.  The command line writes the
fixtures of ``FIXTURES`` into tests/fixtures/mir (or checks them with --check,
or prints them with --hex).
"""

from __future__ import annotations

import os
import sys
from typing import Callable, Dict, List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from braxel_fixture import (NULL, Imm, Int, Writer, fixture_of, list_, lst, opt, record,  # noqa: E402
                            tuple_, variant)
from fixture_cli import fixture_main, fixtures_dir  # noqa: E402
import fixture_records as R  # noqa: E402
from fixture_vocab import write_const, write_def_poly, write_sub_anchor, write_uid  # noqa: E402


# ---------------------------------------------------------------------------
# Types and terms.


def frozen(v):
    """A hashable key for a value made of tuples and lists."""
    if isinstance(v, (list, tuple)):
        return tuple(frozen(x) for x in v)
    return v


def write_ty(w: Writer, t) -> Imm:
    if isinstance(t, Imm):
        return t  # a type written beforehand (a shape the tuples above cannot share)
    def make() -> Imm:
        tag = t[0]
        if tag == "var":
            return variant(w, 0, [lambda: write_uid(w, t[1])])
        if tag == "arrow":
            return variant(w, 1, [lambda: NULL, lambda: write_ty(w, t[1]), lambda: write_ty(w, t[2])])
        if tag == "tuple":
            return variant(w, 2, [lambda: lst(w, t[1], write_ty)])
        if tag == "con":
            return variant(w, 3, [lambda: write_uid(w, t[1]), lambda: lst(w, t[2], write_ty)])
        raise ValueError(t)
    return w.shared("mir.ty", frozen(t), make)


def _terms(w: Writer, ts) -> Imm:
    return lst(w, ts, write_term)


def _rows(w: Writer, rows) -> Imm:
    return list_(w, [lambda r=r: tuple_(w, [lambda: R.write_applied(w, r[0]), lambda: write_term(w, r[1])])
                     for r in rows])


def _opt_term(w: Writer, t) -> Imm:
    return opt(w, t, write_term)


def write_view(w: Writer, v) -> Imm:
    tag = v[0]
    if tag == "const":
        return variant(w, 0, [lambda: write_const(w, v[1])])
    if tag == "if":
        return variant(w, 1, [lambda: write_term(w, v[1]), lambda: write_term(w, v[2]), lambda: write_term(w, v[3])])
    if tag == "apply":
        return variant(w, 2, [lambda: write_term(w, v[1]), lambda: _terms(w, v[2])])
    if tag == "var":
        return variant(w, 3, [lambda: record(w, [lambda: write_uid(w, v[1]), lambda: write_ty(w, v[2])])])
    if tag == "sym":
        return variant(w, 4, [lambda: R.write_applied(w, v[1])])
    if tag == "construct":
        labels = v[3]
        return variant(w, 5, [lambda: R.write_applied(w, v[1]), lambda: _terms(w, v[2]),
                              lambda: opt(w, labels, lambda w2, ls: lst(w2, ls, write_uid))])
    if tag == "destruct":
        return variant(w, 6, [lambda: R.write_applied(w, v[1]), lambda: Int(v[2]), lambda: write_term(w, v[3])])
    if tag == "is_a":
        return variant(w, 7, [lambda: R.write_applied(w, v[1]), lambda: write_term(w, v[2])])
    if tag == "tuple":
        return variant(w, 8, [lambda: _terms(w, v[1])])
    if tag == "field":
        return variant(w, 9, [lambda: R.write_applied(w, v[1]), lambda: write_term(w, v[2])])
    if tag == "tuple_field":
        return variant(w, 10, [lambda: Int(v[1]), lambda: write_term(w, v[2])])
    if tag == "record":
        return variant(w, 11, [lambda: _rows(w, v[1]), lambda: _opt_term(w, v[2])])
    if tag == "case":
        return variant(w, 12, [lambda: write_term(w, v[1]), lambda: _rows(w, v[2]), lambda: _opt_term(w, v[3])])
    if tag == "sequence":
        return variant(w, 13, [lambda: _terms(w, v[1]), lambda: write_term(w, v[2])])
    raise ValueError(v)


class Afresh:
    """A term written anew where it stands in a larger one: the writer's sharing table is cleared just before it,
    as a writer may do at any point (sharing is its choice), so that the term and its parts get offsets of their
    own even where equal ones were written before; what comes after shares with them.  A reader then meets a
    term equal to one it has made already, at an offset it has not read."""

    def __init__(self, term):
        self.term = term


def write_term(w: Writer, t) -> Imm:
    if isinstance(t, Afresh):
        w.memo.clear()
        return write_term(w, t.term)
    view, ty, sa = t
    return w.shared("mir.term", frozen(t), lambda: record(w, [
        lambda: write_view(w, view),
        lambda: write_ty(w, ty),
        lambda: opt(w, sa, write_sub_anchor)]))


# The records' layouts, with MIR terms and types.
R.term = write_term
R.ty = write_ty


def write_def(w: Writer, d) -> Imm:
    """A type definition of the MIR: the rows hold MIR types."""
    return write_def_poly(w, d, write_ty)


def write_mir_decl_ty(w: Writer, d) -> Imm:
    return variant(w, 1, [lambda: write_def(w, d)])


# ---------------------------------------------------------------------------
# Named fixtures.  The C++ test builds the same values.

INT_U = ("int", ("persistent",))
LIST_U = ("list", ("persistent",))
INT = ("con", INT_U, [])
BOOL = ("con", ("bool", ("persistent",)), [])
X = ("x", ("gen", 1, "local"))
Y = ("y", ("gen", 2, "local"))
F = ("f", ("gen", 3, "local"))
A = ("a", ("persistent",))
SA = ("demo.iml", 4)


def applied(uid, t, args=()):
    return ((uid, ([], t)), list(args), t)


def z(n, t=INT, sa=None):
    return (("const", ("z", n)), t, sa)


XV = (("var", X, INT), INT, None)
LE = (("sym", applied(("<=", ("persistent",)), ("arrow", INT, ("arrow", INT, BOOL)))), ("arrow", INT, ("arrow", INT, BOOL)), None)
POINT = ("point", ("persistent",))
MK_POINT = ("Mk_point", ("persistent",))

MODEL = ([], [(applied(X, INT), z(42, sa=SA))], [], True, False, [])

REGION_1 = ([(("apply", LE, [XV, z(0)]), BOOL, None)], z(1), [("k", ("term", z(1)))], ("feasible", MODEL))
REGION_2 = ([(("apply", LE, [z(1), XV]), BOOL, None)],
            (("tuple", [XV, (("construct", applied(MK_POINT, ("con", POINT, [])), [XV, z(-7)], None),
                             ("con", POINT, []), None)]), ("tuple", [INT, ("con", POINT, [])]), None),
            [], ("unknown",))
FUN_DECOMP = (F, [(X, INT)], [REGION_1, REGION_2])

TREE = ("tree", ("gen", 8, "local"))
DECL_TY = (TREE, [A], ("algebraic", [(("Leaf", ("persistent",)), None, [], None),
                                     (("Node", ("persistent",)), None,
                                      [("con", TREE, [("var", A)]), ("var", A), ("con", TREE, [("var", A)])], "a node")]),
           None, None)


# Chains, as the fast term reader reads them: a list whose cells and elements
# carry sub-anchors here and there (cells alike in runs, some not), a map of
# `Map.add'` applications, and a tuple of chains sharing their inner parts.
LIST_INT = ("con", LIST_U, [INT])
CONS = applied(("::", ("persistent",)), LIST_INT)
NIL = ((("construct", applied(("[]", ("persistent",)), LIST_INT), [], None)), LIST_INT, None)


def int_list(elems, cell_sa=lambda i: None, labels=lambda i: None, tail=NIL):
    cell = tail
    for i in reversed(range(len(elems))):
        cell = (("construct", CONS, [elems[i], cell], labels(i)), LIST_INT, cell_sa(i))
    return cell


LIST_ANCHORED = int_list([z(1), z(2), z(2), z(2 ** 70), z(1, sa=SA), z(-3), z(2), z(2 ** 70), z(5), z(1)],
                         cell_sa=lambda i: ("demo.iml", i) if i in (2, 3, 7) else None,
                         labels=lambda i: [("hd", ("persistent",)), ("tl", ("persistent",))] if i == 5 else None)

MAP_U = ("Map.t", ("persistent",))
MAP_INT = ("con", MAP_U, [INT, INT])


def int_map(n, base=0):
    add = (("sym", applied(("Map.add'", ("persistent",)), MAP_INT)), MAP_INT, None)
    m = (("apply", (("sym", applied(("Map.const", ("persistent",)), MAP_INT)), MAP_INT, None), [z(base)]), MAP_INT, None)
    for i in range(1, n + 1):
        key = z(i if i % 3 else 2 ** 65 + i)
        m = (("apply", add, [m, key, key if i % 4 == 0 else z(-i)]), MAP_INT, ("demo.iml", 10 + i) if i == 5 else None)
    return m


MAP_8 = int_map(8)
CHAINS = (("tuple", [LIST_ANCHORED, int_list([z(9), z(8)], tail=LIST_ANCHORED), MAP_8,
                     (("apply", MAP_8[0][1], [MAP_8, z(100), z(101)]), MAP_INT, None), int_map(3, base=7)]),
          ("tuple", [LIST_INT, LIST_INT, MAP_INT, MAP_INT, MAP_INT]), None)


FIXTURES: Dict[str, Callable[[], bytes]] = {
    "model": fixture_of(R.write_model, MODEL),
    "model_empty": fixture_of(R.write_model, ([], [], [], True, False, [])),
    "fun_decomp": fixture_of(R.write_fun_decomp, FUN_DECOMP),
    "decl_ty": fixture_of(write_mir_decl_ty, DECL_TY),
    "term_list3": fixture_of(write_term, ((("construct", applied(("::", ("persistent",)), ("con", LIST_U, [INT])),
                                      [z(1), ((("construct", applied(("[]", ("persistent",)), ("con", LIST_U, [INT])),
                                                [], None)), ("con", LIST_U, [INT]), None)], None)),
                                    ("con", LIST_U, [INT]), None)),
    "term_list_anchored": fixture_of(write_term, LIST_ANCHORED),
    "term_map": fixture_of(write_term, MAP_8),
    "term_chains": fixture_of(write_term, CHAINS),
}


def main(argv: Optional[List[str]] = None) -> int:
    return fixture_main("Write braxel fixtures of MIR payloads.",
                        FIXTURES, fixtures_dir("mir"), argv)


if __name__ == "__main__":
    sys.exit(main())
