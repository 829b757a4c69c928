#!/usr/bin/env python3
"""Braxel layouts of the rule vocabulary, written apart from the C++ codecs.

First-order patterns, pattern heads, triggers, rewrite, instantiation and
elimination rules, tactics, proof obligations, decomposition requests,
database operations and operation lists, each as ``write_<type>(w, value) ->
Imm`` in the style of fixture_records.py.  Terms stand in as integers and
types as strings.  Values are plain Python tuples in field order:

  pattern      (view, ty)
  view         ("any",) | ("bool", b) | ("const", const) | ("var", var)
               | ("app", applied, [pattern]) | ("cstor", applied|None, [pattern], [uid]|None)
               | ("destruct", applied|None, i, pattern) | ("is_a", applied, pattern)
  head         ("id", uid) | ("ty", ty) | ("datatype_op",)
  trigger      (head, [pattern], uid)
  rewrite      (uid, head, pattern, term, [term], [var], [pattern], bool, pattern|None)
  inst_rule    (fun_def, [trigger], "fc" | "gen")
  elim_rule    (uid, [term], term, var, [pattern], [term])
  tactic       ("termination", n, [uid]) | ("thm", n, int|None) | ("term", [var], term)
  obligation   (str, ([var], term), tactic, bool, anchor, int|None, int|None)
  decomp       (uid, uid|None, [uid], [uid], bool, mode 0..3, bool)
  db_op        (index, [argument...]) with the arguments as their own tuples
  db_ser       [key text]

The command line writes the fixtures of ``FIXTURES`` into tests/fixtures/rules
(or checks them with --check, or prints them with --hex).
"""

from __future__ import annotations

import os
import sys
from typing import Callable, Dict, List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from braxel_fixture import (Bool, Cstor0, Imm, Int, Str, Writer, fixture_of, lst, opt, record,  # noqa: E402
                            tuple_, variant, whole)
from fixture_cli import fixture_main, fixtures_dir  # noqa: E402
from fixture_records import (DEF, F, X, term, ty, write_admission, write_applied,  # noqa: E402
                             write_decl, write_fun_def, write_var)
from fixture_vocab import write_anchor, write_const, write_uid, write_uid_set, write_upto  # noqa: E402


def write_pattern(w: Writer, p) -> Imm:
    view, t = p
    return record(w, [lambda: write_view(w, view), lambda: ty(w, t)])


def write_view(w: Writer, v) -> Imm:
    tag = v[0]
    if tag == "any":
        return Cstor0(0)
    if tag == "bool":
        return variant(w, 1, [lambda: Bool(v[1])])
    if tag == "const":
        return variant(w, 2, [lambda: write_const(w, v[1])])
    if tag == "var":
        return variant(w, 3, [lambda: write_var(w, v[1])])
    if tag == "app":
        return variant(w, 4, [lambda: write_applied(w, v[1]), lambda: lst(w, v[2], write_pattern)])
    if tag == "cstor":
        return variant(w, 5, [lambda: opt(w, v[1], write_applied), lambda: lst(w, v[2], write_pattern),
                              lambda: opt(w, v[3], lambda w2, ls: lst(w2, ls, write_uid))])
    if tag == "destruct":
        return variant(w, 6, [lambda: opt(w, v[1], write_applied), lambda: Int(v[2]),
                              lambda: write_pattern(w, v[3])])
    if tag == "is_a":
        return variant(w, 7, [lambda: write_applied(w, v[1]), lambda: write_pattern(w, v[2])])
    raise ValueError(v)


def write_head(w: Writer, h) -> Imm:
    if h[0] == "id":
        return variant(w, 0, [lambda: write_uid(w, h[1])])
    if h[0] == "ty":
        return variant(w, 1, [lambda: ty(w, h[1])])
    if h[0] == "datatype_op":
        return Cstor0(2)
    raise ValueError(h)


def write_trigger(w: Writer, t) -> Imm:
    head, pats, name = t
    return record(w, [lambda: write_head(w, head), lambda: lst(w, pats, write_pattern), lambda: write_uid(w, name)])


def write_rewrite(w: Writer, r) -> Imm:
    name, head, lhs, rhs, guard, vars_, trigs, perm, loop = r
    return record(w, [lambda: write_uid(w, name), lambda: write_head(w, head), lambda: write_pattern(w, lhs),
                      lambda: term(w, rhs), lambda: lst(w, guard, term), lambda: lst(w, vars_, write_var),
                      lambda: lst(w, trigs, write_pattern), lambda: Bool(perm),
                      lambda: opt(w, loop, write_pattern)])


def write_inst_rule(w: Writer, r) -> Imm:
    from_, trigs, kind = r
    return record(w, [lambda: write_fun_def(w, from_), lambda: lst(w, trigs, write_trigger),
                      lambda: Cstor0({"fc": 0, "gen": 1}[kind])])


def write_elim_rule(w: Writer, r) -> Imm:
    name, guard, lhs, rhs, dests, dest_tms = r
    return record(w, [lambda: write_uid(w, name), lambda: lst(w, guard, term), lambda: term(w, lhs),
                      lambda: write_var(w, rhs), lambda: lst(w, dests, write_pattern), lambda: lst(w, dest_tms, term)])


def write_goal(w: Writer, g) -> Imm:
    vars_, t = g
    return tuple_(w, [lambda: lst(w, vars_, write_var), lambda: term(w, t)])


def write_tactic(w: Writer, t) -> Imm:
    if t[0] == "termination":
        return variant(w, 0, [lambda: Int(t[1]), lambda: write_uid_set(w, t[2])])
    if t[0] == "thm":
        return variant(w, 1, [lambda: Int(t[1]), lambda: opt(w, t[2], write_upto)])
    if t[0] == "term":
        return variant(w, 2, [lambda: write_goal(w, (t[1], t[2]))])
    raise ValueError(t)


def write_obligation(w: Writer, p) -> Imm:
    descr, goal, tactic, inst, anchor, timeout, upto = p
    return record(w, [lambda: Str(descr), lambda: write_goal(w, goal), lambda: write_tactic(w, tactic),
                      lambda: Bool(inst), lambda: write_anchor(w, anchor),
                      lambda: opt(w, timeout, lambda w2, n: Int(n)), lambda: opt(w, upto, write_upto)])


def write_decomp(w: Writer, d) -> Imm:
    f_id, assuming, basis, rule_specs, ctx_simp, mode, prune = d
    return record(w, [lambda: write_uid(w, f_id), lambda: opt(w, assuming, write_uid),
                      lambda: write_uid_set(w, basis), lambda: write_uid_set(w, rule_specs), lambda: Bool(ctx_simp),
                      lambda: Cstor0(mode), lambda: Bool(prune)])


# The writer of each operation's arguments, by index.
_LIST_UID = (lambda w, xs: lst(w, xs, write_uid))
OP_ARGS = {
    0: [_LIST_UID],
    1: [_LIST_UID],
    2: [lambda w, xs: lst(w, xs, write_decl)],
    3: [write_head, write_rewrite],
    4: [write_head, write_trigger],
    5: [write_head, write_elim_rule],
    6: [write_head, write_trigger],
    7: [write_uid, write_fun_def],
    8: [write_uid, write_admission],
    9: [write_uid, lambda w, xs: lst(w, xs, write_rewrite)],
    10: [write_uid, lambda w, xs: lst(w, xs, write_inst_rule)],
    11: [write_uid, lambda w, xs: lst(w, xs, write_elim_rule)],
    12: [write_uid, write_inst_rule],
    13: [write_inst_rule],
    14: [write_uid, lambda w, xs: lst(w, xs, write_trigger)],
    15: [write_uid, lambda w, xs: lst(w, xs, write_rewrite)],
}


def write_db_op(w: Writer, op) -> Imm:
    index, args = op
    writers = OP_ARGS[index]
    assert len(writers) == len(args)
    return variant(w, index, [lambda f=f, a=a: f(w, a) for f, a in zip(writers, args)])


def write_key(w: Writer, text: str) -> Imm:
    return w.shared("key", text, lambda: w.tag(7, Str(text)))


def write_db_ser(w: Writer, keys) -> Imm:
    return record(w, [lambda: lst(w, keys, write_key)])


# ---------------------------------------------------------------------------
# The values (the C++ test builds the same ones).

P = lambda name: (name, ("persistent",))  # noqa: E731


def app(name: str, t: str):
    return ((P(name), ([], t)), [], t)


def any_(t: str = "int"):
    return (("any",), t)


def var_(t: str = "int"):
    return (("var", (X, t)), t)


def apply_(f: str, args, t: str = "int"):
    return (("app", app(f, t), args), t)


DESTRUCT = (("destruct", None, 2, var_("a")), "a")
EVERY_FORM = apply_("f", [
    (("is_a", app("Cons", "list"), DESTRUCT), "bool"),
    (("cstor", None, [], None), "unit"),
    (("cstor", app("Pt", "pt"), [any_(), (("bool", True), "bool")], [P("x"), P("y")]), "pt"),
    (("cstor", None, [], []), "u"),
    (("const", ("string", "k")), "string"),
    (("bool", False), "bool"),
])
TRIGGER = (("ty", "t"), [any_()], P("i"))
RULE_MIN = (P("r"), ("datatype_op",), any_(), 7, [], [], [], False, None)
RULE_FULL = (F, ("id", P("g")), apply_("g", [var_()]), 8, [1, 2], [(X, "int")], [var_("t")], True, any_("lb"))
INST = (DEF, [TRIGGER], "fc")
ELIM = (P("e"), [1], 2, (X, "int"), [any_(), var_()], [3, 4])
OBLIGATION = ("prove \"it\"", ([(X, "int")], 5), ("term", [(X, "int")], 4), True, ("eval", 3), -5, 2)
DECOMP = (F, P("hyp"), [P("b"), P("a")], [X], False, 2, True)

FIXTURES_VALUES = {
    "pattern_every_form": (write_pattern, EVERY_FORM),
    "trigger": (write_trigger, TRIGGER),
    "rewrite_min": (write_rewrite, RULE_MIN),
    "rewrite_full": (write_rewrite, RULE_FULL),
    "inst_rule": (write_inst_rule, INST),
    "elim_rule": (write_elim_rule, ELIM),
    "tactic_termination": (write_tactic, ("termination", 12, [P("b"), X, P("a")])),
    "tactic_thm": (write_tactic, ("thm", 5, 3)),
    "obligation": (write_obligation, OBLIGATION),
    "decomp": (write_decomp, DECOMP),
    "db_op_enable": (write_db_op, (0, [[X, P("a")]])),
    "db_op_add_rw": (write_db_op, (3, [("id", F), RULE_MIN])),
    "db_op_set_admission": (write_db_op, (8, [F, (["n", "m"], X)])),
    "db_op_set_thm_as_fc": (write_db_op, (10, [P("thm"), [INST]])),
    "db_op_add_instantiation_rule": (write_db_op, (13, [INST])),
    "db_op_add_rule_specs_rw": (write_db_op, (15, [P("spec"), [RULE_MIN, RULE_FULL]])),
    "db_op_add_decls": (write_db_op, (2, [[("fun", DEF)]])),
    "db_ser": (write_db_ser, ["hash:Db_op:aa", "hash:Db_op:bb", "hash:Db_op:aa"]),
}


FIXTURES: Dict[str, Callable[[], bytes]] = {name: fixture_of(*wv) for name, wv in FIXTURES_VALUES.items()}


def _examples():
    yield "any", whole(write_pattern, any_("int")), "62 a0 43 69 6e 74 05"
    yield "enable []", whole(write_db_op, (0, [[]])), "60 b0 f1 01"
    yield "db_ser []", whole(write_db_ser, []), "60 61 f1 01"
    yield "thm 7 None", whole(write_tactic, ("thm", 7, None)), "c1 02 17 02 03"


def main(argv: Optional[List[str]] = None) -> int:
    return fixture_main("Write braxel fixtures of the rule vocabulary.",
                        FIXTURES, fixtures_dir("rules"), argv, _examples)


if __name__ == "__main__":
    sys.exit(main())
