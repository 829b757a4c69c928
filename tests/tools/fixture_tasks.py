#!/usr/bin/env python3
"""Braxel layouts of proofs, reports, tasks and results, written apart from
the C++ codecs.

Terms stand in as integers and types as strings, as in fixture_records.py.
Values are plain Python tuples in field order:

  sequent      ([term], [term])
  arg          ("term", t) | ("ty", s) | ("int", n) | ("string", s) | ("list", [arg])
               | ("dict", [(key, arg)]) | ("seq", sequent)
  proof        (id, sequent, view)
  view         ("assume",) | ("subst", [((uid, ty), term)], [(uid, ty)], proof)
               | ("deduction", [(label, [proof])]) | ("rule", name, [arg])
  rtext        [item], item ("S"|"B"|"I", s) | ("newline",) | ("sub", rtext)
               | ("L", [rtext]) | ("uid", uid) | ("term", t) | ("seq", sequent) | ("subst", [(t, t)])
  event        ("title", s) | ("message", rtext) | ("simplify_t", t, t)
               | ("attack_subgoal", name, sequent, depth) | ("refuted", t, None)
  linear       ("atomic", ts, event) | ("enter", ts, event) | ("exit", ts)
  po_task      (from_sym, count, [key], obligation)
  eval_task    ([key], ([var], term), anchor, timeout|None)
  request      ("term", t) | ("get", s) | ("prune", request) | ("merge", request, request)
               | ("let", [(name, request)], request)
  decomp_task  ([key], request, anchor, timeout|None)
  decomp_res   (key, anchor, fun_decomp, stats, (ty, compressed, bytes))  an Ok result

The command line writes the fixtures of ``FIXTURES`` into tests/fixtures/tasks
(or checks them with --check, or prints them with --hex).
"""

from __future__ import annotations

import os
import sys
from typing import Callable, Dict, List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from braxel_fixture import (NULL, F64, Int, Str, Writer, fixture_of, list_, lst, opt, record,  # noqa: E402
                            tuple_, variant, whole)
from fixture_cli import fixture_main, fixtures_dir  # noqa: E402
from fixture_records import (REGION_UNKNOWN, X, term, ty, write_fun_decomp, write_sequent,  # noqa: E402
                             write_var)
from fixture_rules import OBLIGATION, P, write_db_ser, write_key, write_obligation  # noqa: E402
from fixture_vocab import write_anchor, write_archive, write_uid  # noqa: E402


# ---------------------------------------------------------------------------
# Proofs.


def write_arg(w: Writer, a):
    tag = a[0]
    if tag == "term":
        return variant(w, 0, [lambda: term(w, a[1])])
    if tag == "ty":
        return variant(w, 1, [lambda: ty(w, a[1])])
    if tag == "int":
        return variant(w, 2, [lambda: Int(a[1])])
    if tag == "string":
        return variant(w, 3, [lambda: Str(a[1])])
    if tag == "list":
        return variant(w, 4, [lambda: lst(w, a[1], write_arg)])
    if tag == "dict":
        return variant(w, 5, [lambda: list_(w, [lambda k=k, v=v: tuple_(w, [lambda: Str(k), lambda: write_arg(w, v)])
                                                for k, v in a[1]])])
    if tag == "seq":
        return variant(w, 6, [lambda: write_sequent(w, a[1])])
    raise ValueError(a)


def write_view(w: Writer, v):
    tag = v[0]
    if tag == "assume":
        return variant(w, 0)
    if tag == "subst":
        _, t_subst, ty_subst, premise = v
        return variant(w, 1, [
            lambda: list_(w, [lambda p=p: tuple_(w, [lambda: tuple_(w, [lambda: write_uid(w, p[0][0]), lambda: ty(w, p[0][1])]),
                                                      lambda: term(w, p[1])]) for p in t_subst]),
            lambda: list_(w, [lambda p=p: tuple_(w, [lambda: write_uid(w, p[0]), lambda: ty(w, p[1])]) for p in ty_subst]),
            lambda: write_proof(w, premise)])
    if tag == "deduction":
        return variant(w, 2, [lambda: list_(w, [lambda g=g: tuple_(w, [lambda: Str(g[0]), lambda: lst(w, g[1], write_proof)])
                                                for g in v[1]])])
    if tag == "rule":
        return variant(w, 3, [lambda: Str(v[1]), lambda: lst(w, v[2], write_arg)])
    raise ValueError(v)


def write_proof(w: Writer, p):
    pid, concl, view = p
    return record(w, [lambda: Int(pid), lambda: write_sequent(w, concl), lambda: write_view(w, view)])


# ---------------------------------------------------------------------------
# Reports.


def write_rtext(w: Writer, text):
    return lst(w, text, write_item)


def write_item(w: Writer, it):
    tag = it[0]
    if tag in ("S", "B", "I"):
        return variant(w, "SBI".index(tag), [lambda: Str(it[1])])
    if tag == "newline":
        return variant(w, 3)
    if tag == "sub":
        return variant(w, 4, [lambda: write_rtext(w, it[1])])
    if tag == "L":
        return variant(w, 5, [lambda: lst(w, it[1], write_rtext)])
    if tag == "uid":
        return variant(w, 6, [lambda: write_uid(w, it[1])])
    if tag == "term":
        return variant(w, 7, [lambda: term(w, it[1])])
    if tag == "seq":
        return variant(w, 8, [lambda: write_sequent(w, it[1])])
    if tag == "subst":
        return variant(w, 9, [lambda: list_(w, [lambda p=p: tuple_(w, [lambda: term(w, p[0]), lambda: term(w, p[1])])
                                                for p in it[1]])])
    raise ValueError(it)


def write_event(w: Writer, e):
    tag = e[0]
    if tag == "message":
        return variant(w, 0, [lambda: write_rtext(w, e[1])])
    if tag == "title":
        return variant(w, 1, [lambda: Str(e[1])])
    if tag == "simplify_t":
        return variant(w, 10, [lambda: term(w, e[1]), lambda: term(w, e[2])])
    if tag == "attack_subgoal":
        return variant(w, 9, [lambda: Str(e[1]), lambda: write_sequent(w, e[2]), lambda: Int(e[3])])
    if tag == "refuted":
        return variant(w, 13, [lambda: term(w, e[1]), lambda: NULL])
    raise ValueError(e)


def write_linear(w: Writer, ev):
    tag = ev[0]
    if tag == "atomic":
        return variant(w, 0, [lambda: F64(ev[1]), lambda: write_event(w, ev[2])])
    if tag == "enter":
        return variant(w, 1, [lambda: F64(ev[1]), lambda: write_event(w, ev[2])])
    if tag == "exit":
        return variant(w, 2, [lambda: F64(ev[1])])
    raise ValueError(ev)


def write_stream(w: Writer, evs):
    return lst(w, evs, write_linear)


# ---------------------------------------------------------------------------
# Tasks and results.


def write_po_task(w: Writer, t):
    from_sym, count, keys, po = t
    return record(w, [lambda: Str(from_sym), lambda: Int(count), lambda: write_db_ser(w, keys),
                      lambda: write_obligation(w, po)])


def write_eval_task(w: Writer, t):
    keys, (vars_, body), anchor, timeout = t
    return record(w, [lambda: write_db_ser(w, keys),
                      lambda: tuple_(w, [lambda: lst(w, vars_, write_var), lambda: term(w, body)]),
                      lambda: write_anchor(w, anchor), lambda: opt(w, timeout, lambda w2, n: Int(n))])


def write_request(w: Writer, r):
    tag = r[0]
    if tag == "term":
        return variant(w, 1, [lambda: term(w, r[1])])
    if tag == "prune":
        return variant(w, 3, [lambda: write_request(w, r[1])])
    if tag == "merge":
        return variant(w, 4, [lambda: write_request(w, r[1]), lambda: write_request(w, r[2])])
    if tag == "get":
        return variant(w, 7, [lambda: Str(r[1])])
    if tag == "let":
        return variant(w, 8, [lambda: list_(w, [lambda b=b: tuple_(w, [lambda: Str(b[0]), lambda: write_request(w, b[1])])
                                                for b in r[1]]),
                              lambda: write_request(w, r[2])])
    raise ValueError(r)


def write_decomp_task(w: Writer, t):
    keys, req, anchor, timeout = t
    return record(w, [lambda: write_db_ser(w, keys), lambda: write_request(w, req), lambda: write_anchor(w, anchor),
                      lambda: opt(w, timeout, lambda w2, n: Int(n))])


def write_decomp_res(w: Writer, r):
    key, anchor, fd, stats, (aty, compressed, data) = r
    success = lambda: record(w, [lambda: write_anchor(w, anchor), lambda: write_fun_decomp(w, fd)])  # noqa: E731
    return record(w, [lambda: write_key(w, key), lambda: variant(w, 0, [success]), lambda: F64(stats),
                      lambda: write_archive(w, aty, compressed, data)])


# ---------------------------------------------------------------------------
# The values (the C++ test builds the same ones).

LEAF = (1, ([], [10]), ("assume",))
SUBST = (2, ([1], [2]), ("subst", [((X, "int"), 4)], [(P("a"), "bool")], LEAF))
PROOF = (5, ([], [7]), ("deduction", [("left", [SUBST]), ("right", [SUBST, LEAF])]))
RULE = (6, ([3], []), ("rule", "cut", [("int", -3), ("string", "s"), ("list", [("term", 1), ("ty", "t")]),
                                      ("dict", [("k", ("int", 1)), ("k", ("int", 2))]), ("seq", ([1], [2]))]))
RTEXT = [("S", "Goal"), ("term", 0), ("newline",), ("B", "b"), ("I", "i"), ("sub", [("S", "in")]),
         ("L", [[("S", "a")], [("S", "b")]]), ("uid", X), ("seq", ([1], [2])), ("subst", [(3, 4)])]
STREAM = [("atomic", 1.5, ("title", "Proof")), ("enter", 2.0, ("message", RTEXT)),
          ("atomic", 2.5, ("simplify_t", 1, 2)), ("atomic", 3.0, ("attack_subgoal", "g", ([1], [2]), -1)),
          ("atomic", 3.5, ("refuted", 9, None)), ("exit", 4.0)]
PO_TASK = ("from \"sym\"", -2, ["hash:Db_op:aa", "hash:Db_op:bb"], OBLIGATION)
EVAL_TASK = (["hash:Db_op:aa"], ([(X, "int")], 5), ("eval", 3), None)
REQUEST = ("let", [("x", ("get", "y"))], ("merge", ("prune", ("term", 4)), ("get", "x")))
DECOMP_TASK = (["hash:Db_op:aa"], REQUEST, ("eval", 1), 30)
FUN_DECOMP = (P("f"), [(X, "int")], [REGION_UNKNOWN])
DECOMP_RES = ("hash:Decomp:k", ("eval", 2), FUN_DECOMP, 0.25, ("Report.t", True, b"\x00\x01\xff"))

FIXTURES_VALUES = {
    "proof_tree": (write_proof, PROOF),
    "proof_rule": (write_proof, RULE),
    "rtext": (write_rtext, RTEXT),
    "event_stream": (write_stream, STREAM),
    "po_task": (write_po_task, PO_TASK),
    "eval_task": (write_eval_task, EVAL_TASK),
    "decomp_task": (write_decomp_task, DECOMP_TASK),
    "decomp_res": (write_decomp_res, DECOMP_RES),
}


FIXTURES: Dict[str, Callable[[], bytes]] = {name: fixture_of(*wv) for name, wv in FIXTURES_VALUES.items()}


def _examples():
    yield "assume", whole(write_proof, (7, ([], [3]), ("assume",))), "61 13 60 62 f1 f4 63 17 f4 a0 03"
    yield "newline", whole(write_rtext, [("newline",)]), "61 a3 01"


def main(argv: Optional[List[str]] = None) -> int:
    return fixture_main("Write braxel fixtures of proofs, reports, tasks and results.",
                        FIXTURES, fixtures_dir("tasks"), argv, _examples)


if __name__ == "__main__":
    sys.exit(main())
