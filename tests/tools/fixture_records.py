#!/usr/bin/env python3
"""Braxel layouts of the common records, written apart from the C++ codecs.

Variables, type schemas, typed and applied symbols, admission and hints,
function definitions, verification requests, pre-triggers, theorems, rule
specifications, sequents, models, regions, function decompositions and
declarations, each as ``write_<type>(w, value) -> Imm`` in the style of
braxel_fixture.py.  Terms stand in as integers (Int immediates) and types as
strings (String immediates), as in the C++ tests of these records.  Values
are plain Python tuples, in the records' field order:

  var          (uid, ty)
  schema       ([uid], ty)
  typed_sym    (uid, schema)
  applied      (typed_sym, [ty], ty)
  admission    ([str], uid | None)
  strategy     ("validate", None | ([var], term)) | ("no_validate",)
  hints        (strategy, int|None, [uid], [uid], int|None, admission|None, term|None)
  fun_kind     ("defined", is_macro, from_lambda) | ("builtin", builtin_fun) | ("opaque",)
  fun_def      (uid, schema, [var], term, [uid]|None, fun_kind, hints)
  verify       (fun_def, bool, bool, int|None, bool, [term], ([var], term)|None)
  trigger      (term, "none" | "anon" | "rw" | int)
  theorem      (fun_def, rw, perm, fc, elim, gen, [trigger], axiom, ([var], term))
  rule_spec    (fc, rw, perm, fun_def, [trigger])
  sequent      ([term], [term])
  ty_def       ("finite", [term]) | ("alias", ty)
  fi           ([var], ty, [([term], term)], term)
  model        ([(ty, ty_def)], [(applied, term)], [(applied, fi)], bool, bool, [(uid, ty)])
  meta         ("null",) | ("bool", b) | ("int", n) | ("real", num, den) | ("string", s)
               | ("assoc", [(key, meta)]) | ("term", t) | ("list", [meta])
  status       ("unknown",) | ("feasible", model) | ("failed", message)
  region       ([term], term, [(key, meta)], status)
  fun_decomp   (uid, [var], [region])
  decl         ("fun", fun_def) | ("ty", def_poly) | ("theorem", theorem)
               | ("rule_spec", rule_spec) | ("verify", verify)

Identifiers and the other vocabulary come from fixture_vocab.py.  The command
line writes the fixtures of ``FIXTURES`` into tests/fixtures/records (or
checks them with --check, or prints them with --hex).
"""

from __future__ import annotations

import os
import sys
from typing import Callable, Dict, List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from braxel_fixture import (Bool, Cstor0, Imm, Int, Str, Writer, fixture_of, lst, opt, record,  # noqa: E402
                            tuple_, variant, whole)
from fixture_cli import fixture_main, fixtures_dir  # noqa: E402
from fixture_vocab import (write_as_trigger, write_builtin_fun, write_def_poly, write_q,  # noqa: E402
                           write_uid, write_uid_set, write_upto, z_blob)


def term(w: Writer, t: int) -> Imm:
    return Int(t)


def ty(w: Writer, s: str) -> Imm:
    return Str(s)


# ---------------------------------------------------------------------------
# Symbols.


def write_var(w: Writer, v) -> Imm:
    uid, t = v
    return record(w, [lambda: write_uid(w, uid), lambda: ty(w, t)])


def write_schema(w: Writer, s) -> Imm:
    params, t = s
    return record(w, [lambda: lst(w, params, write_uid), lambda: ty(w, t)])


def write_typed_sym(w: Writer, s) -> Imm:
    uid, schema = s
    return record(w, [lambda: write_uid(w, uid), lambda: write_schema(w, schema)])


def write_applied(w: Writer, a) -> Imm:
    sym, args, t = a
    return record(w, [lambda: write_typed_sym(w, sym), lambda: lst(w, args, ty), lambda: ty(w, t)])


# ---------------------------------------------------------------------------
# Admission, hints, definitions.


def write_admission(w: Writer, a) -> Imm:
    subset, measure = a
    return record(w, [lambda: lst(w, subset, lambda w2, s: Str(s)), lambda: opt(w, measure, write_uid)])


def write_tactic(w: Writer, t) -> Imm:
    vars_, tm = t
    return tuple_(w, [lambda: lst(w, vars_, write_var), lambda: term(w, tm)])


def write_strategy(w: Writer, s) -> Imm:
    if s[0] == "validate":
        return variant(w, 0, [lambda: opt(w, s[1], write_tactic)])
    return Cstor0(1)


def write_hints(w: Writer, h) -> Imm:
    strat, unroll, enable, disable, timeout, admission, decomp = h
    return record(w, [
        lambda: write_strategy(w, strat),
        lambda: opt(w, unroll, lambda w2, n: Int(n)),
        lambda: lst(w, enable, write_uid),
        lambda: lst(w, disable, write_uid),
        lambda: opt(w, timeout, lambda w2, n: Int(n)),
        lambda: opt(w, admission, write_admission),
        lambda: opt(w, decomp, term)])


def write_fun_kind(w: Writer, k) -> Imm:
    if k[0] == "defined":
        return variant(w, 0, [lambda: Bool(k[1]), lambda: Bool(k[2])])
    if k[0] == "builtin":
        return variant(w, 1, [lambda: write_builtin_fun(w, k[1])])
    return Cstor0(2)


def write_fun_def(w: Writer, d) -> Imm:
    name, schema, args, body, clique, kind, hints = d
    return record(w, [
        lambda: write_uid(w, name),
        lambda: write_schema(w, schema),
        lambda: lst(w, args, write_var),
        lambda: term(w, body),
        lambda: opt(w, clique, write_uid_set),
        lambda: write_fun_kind(w, kind),
        lambda: write_hints(w, hints)])


def write_verify(w: Writer, v) -> Imm:
    link, simp, nonlin, upto, inst, minimize, by = v
    return record(w, [
        lambda: write_fun_def(w, link),
        lambda: Bool(simp),
        lambda: Bool(nonlin),
        lambda: opt(w, upto, write_upto),
        lambda: Bool(inst),
        lambda: lst(w, minimize, term),
        lambda: opt(w, by, write_tactic)])


def write_trigger(w: Writer, t) -> Imm:
    tm, ann = t
    return tuple_(w, [lambda: term(w, tm), lambda: write_as_trigger(w, ann)])


def write_theorem(w: Writer, t) -> Imm:
    link, rw, perm, fc, elim, gen, triggers, axiom, by = t
    return record(w, [
        lambda: write_fun_def(w, link),
        lambda: Bool(rw), lambda: Bool(perm), lambda: Bool(fc), lambda: Bool(elim), lambda: Bool(gen),
        lambda: lst(w, triggers, write_trigger),
        lambda: Bool(axiom),
        lambda: write_tactic(w, by)])


def write_rule_spec(w: Writer, r) -> Imm:
    fc, rw, perm, link, triggers = r
    return record(w, [lambda: Bool(fc), lambda: Bool(rw), lambda: Bool(perm), lambda: write_fun_def(w, link),
                      lambda: lst(w, triggers, write_trigger)])


def write_sequent(w: Writer, s) -> Imm:
    hyps, concls = s
    return record(w, [lambda: lst(w, hyps, term), lambda: lst(w, concls, term)])


# ---------------------------------------------------------------------------
# Models, regions, decompositions, declarations.


def write_ty_def(w: Writer, d) -> Imm:
    if d[0] == "finite":
        return variant(w, 0, [lambda: lst(w, d[1], term)])
    return variant(w, 1, [lambda: ty(w, d[1])])


def write_fi(w: Writer, f) -> Imm:
    args, ret, cases, else_ = f
    return record(w, [
        lambda: lst(w, args, write_var),
        lambda: ty(w, ret),
        lambda: lst(w, cases, lambda w2, c: tuple_(w2, [lambda: lst(w2, c[0], term), lambda: term(w2, c[1])])),
        lambda: term(w, else_)])


def pair(write_a, write_b):
    return lambda w, p: tuple_(w, [lambda: write_a(w, p[0]), lambda: write_b(w, p[1])])


def write_model(w: Writer, m) -> Imm:
    tys, consts, funs, representable, completed, ty_subst = m
    return record(w, [
        lambda: lst(w, tys, pair(ty, write_ty_def)),
        lambda: lst(w, consts, pair(write_applied, term)),
        lambda: lst(w, funs, pair(write_applied, write_fi)),
        lambda: Bool(representable),
        lambda: Bool(completed),
        lambda: lst(w, ty_subst, pair(write_uid, ty))])


def write_meta(w: Writer, m) -> Imm:
    tag = m[0]
    if tag == "null":
        return Cstor0(0)
    if tag == "bool":
        return variant(w, 1, [lambda: Bool(m[1])])
    if tag == "int":
        return variant(w, 2, [lambda: z_blob(m[1])])
    if tag == "real":
        return variant(w, 3, [lambda: write_q(w, m[1], m[2])])
    if tag == "string":
        return variant(w, 4, [lambda: Str(m[1])])
    if tag == "assoc":
        return variant(w, 5, [lambda: lst(w, m[1], write_entry)])
    if tag == "term":
        return variant(w, 6, [lambda: term(w, m[1])])
    if tag == "list":
        return variant(w, 7, [lambda: lst(w, m[1], write_meta)])
    raise ValueError(m)


def write_entry(w: Writer, e) -> Imm:
    key, value = e
    return tuple_(w, [lambda: Str(key), lambda: write_meta(w, value)])


def write_status(w: Writer, s) -> Imm:
    if s[0] == "unknown":
        return Cstor0(0)
    if s[0] == "feasible":
        return variant(w, 1, [lambda: write_model(w, s[1])])
    return variant(w, 2, [lambda: Str(s[1])])


def write_region(w: Writer, r) -> Imm:
    constraints, inv, meta, status = r
    return record(w, [lambda: lst(w, constraints, term), lambda: term(w, inv), lambda: lst(w, meta, write_entry),
                      lambda: write_status(w, status)])


def write_fun_decomp(w: Writer, d) -> Imm:
    uid, args, regions = d
    return record(w, [lambda: write_uid(w, uid), lambda: lst(w, args, write_var), lambda: lst(w, regions, write_region)])


DECL_INDEX = {"fun": 0, "ty": 1, "theorem": 2, "rule_spec": 3, "verify": 4}
DECL_WRITER = {"fun": write_fun_def, "ty": write_def_poly, "theorem": write_theorem, "rule_spec": write_rule_spec,
               "verify": write_verify}


def write_decl(w: Writer, d) -> Imm:
    tag, payload = d
    return variant(w, DECL_INDEX[tag], [lambda: DECL_WRITER[tag](w, payload)])


# ---------------------------------------------------------------------------
# Named fixtures.  The C++ test builds the same values.

F = ("f", ("gen", 3, "local"))
X = ("x", ("gen", 1, "local"))
A = ("a", ("persistent",))
B = ("b", ("persistent",))
PLUS = ("+", ("builtin", ("logic_core", "plus")))

NO_HINTS = (("no_validate",), None, [], [], None, None, None)
FULL_HINTS = (("validate", ([(X, "int")], 20)), 3, [A, B], [F], 60, (["n"], F), 30)
SCHEMA = ([A], "a -> a")
DEF = (F, SCHEMA, [(X, "int")], 7, None, ("defined", False, True), NO_HINTS)
DEF_FULL = (F, SCHEMA, [(X, "int"), (A, "a")], 8, [B, F, A], ("builtin", (PLUS, ("logic_core", "plus"), True, True, False)),
            FULL_HINTS)
APP_C = ((("c", ("gen", 5, "local")), ([], "int")), [], "int")
APP_G = ((("g", ("persistent",)), ([A], "a -> a")), ["int"], "int -> int")
MODEL = ([("color", ("finite", [1, 2])), ("nat", ("alias", "int"))],
         [(APP_C, 42), (APP_C, 43)],
         [(APP_G, ([(X, "int")], "int", [([1], 10), ([2], 20)], -1))],
         True, False,
         [(A, "int")])
META = ("assoc", [("model", ("assoc", [("x", ("term", 1))])), ("model_eval", ("term", 2)),
                  ("str", ("assoc", [("invariant", ("string", "x > 0")),
                                     ("constraints", ("list", [("string", "a"), ("null",)]))])),
                  ("n", ("int", -5)), ("q", ("real", 1, 2)), ("b", ("bool", True))])
REGION_FEASIBLE = ([100, 101], 102, [("k", META)], ("feasible", MODEL))
REGION_FAILED = ([], 103, [], ("failed", "timeout"))
REGION_UNKNOWN = ([104], 105, [("k", ("null",)), ("k", ("term", 106))], ("unknown",))
TRIGGERS = [(4, 2), (5, "anon"), (6, "rw"), (7, "none")]


FIXTURES: Dict[str, Callable[[], bytes]] = {
    "var": fixture_of(write_var, (X, "int")),
    "applied_symbol": fixture_of(write_applied, APP_G),
    "admission_empty": fixture_of(write_admission, ([], None)),
    "hints_full": fixture_of(write_hints, FULL_HINTS),
    "fun_def": fixture_of(write_fun_def, DEF),
    "fun_def_full": fixture_of(write_fun_def, DEF_FULL),
    "verify": fixture_of(write_verify, (DEF, True, False, 9, True, [1, 2], ([(A, "int")], 3))),
    "theorem": fixture_of(write_theorem, (DEF, True, False, True, False, True, TRIGGERS, True, ([(X, "int")], 11))),
    "rule_specs": fixture_of(write_rule_spec, (True, False, True, DEF, TRIGGERS[:2])),
    "sequent": fixture_of(write_sequent, ([1, 2], [3])),
    "model_empty": fixture_of(write_model, ([], [], [], True, False, [])),
    "model": fixture_of(write_model, MODEL),
    "region_feasible": fixture_of(write_region, REGION_FEASIBLE),
    "fun_decomp": fixture_of(write_fun_decomp, (F, [(X, "int"), (A, "a")], [REGION_FEASIBLE, REGION_FAILED, REGION_UNKNOWN])),
    "decl_fun": fixture_of(write_decl, ("fun", DEF)),
    "decl_ty": fixture_of(write_decl, ("ty", (("t", ("persistent",)), [A],
                                        ("algebraic", [(("C", ("persistent",)), None, ["a"], None)]), None, 5))),
    "decl_theorem": fixture_of(write_decl, ("theorem", (DEF, False, False, False, False, False, [], False, ([], 0)))),
    "decl_rule_specs": fixture_of(write_decl, ("rule_spec", (False, True, False, DEF, []))),
    "decl_verify": fixture_of(write_decl, ("verify", (DEF, False, False, None, False, [], None))),
}


# Byte examples the layouts must reproduce: (name, bytes, hex).
def _examples():
    yield "admission_empty", FIXTURES["admission_empty"](), "60 62 f1 02 02"
    yield "model_empty", FIXTURES["model_empty"](), "60 60 60 60 66 f1 f3 f5 01 00 f9 06"
    yield "unknown", whole(write_status, ("unknown",)), "a0 00"
    yield "bool true", whole(write_meta, ("bool", True)), "b1 01 01"
    yield "string ab", whole(write_meta, ("string", "ab")), "b4 42 61 62 03"
    yield "failed x", whole(write_status, ("failed", "x")), "b2 41 78 02"
    yield "fun_opaque", whole(write_fun_kind, ("opaque",)), "a2 00"
    yield "fun_defined", whole(write_fun_kind, ("defined", True, False)), "c0 02 01 00 03"


def main(argv: Optional[List[str]] = None) -> int:
    return fixture_main("Write braxel fixtures of the common records.",
                        FIXTURES, fixtures_dir("records"), argv, _examples)


if __name__ == "__main__":
    sys.exit(main())
