#!/usr/bin/env python3
"""Whole artifact documents: the bundled examples, the documents of the
end-to-end suite with the outputs expected of them, and large artifacts for
the benchmark script.

The payloads are written with the independent layouts of fixture_mir.py and
fixture_records.py; the expected outputs are built here, node by node, in the
JSON form of the Python syntax tree, and written compactly, so that the
end-to-end suite compares the command's output with a text that no part of
the C++ code produced.

    python3 tests/tools/fixture_examples.py            # write examples/ and tests/fixtures/examples/
    python3 tests/tools/fixture_examples.py --check    # compare with the files there
    python3 tests/tools/fixture_examples.py --large model --count 1000000 --out big.json
"""

from __future__ import annotations

import argparse
import json
import math
import os
import sys
from typing import Callable, Dict, List, Optional, Tuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import braxel_fixture as bf  # noqa: E402
from braxel_fixture import NULL, Cstor0, Imm, Ptr, Str, Writer  # noqa: E402
import fixture_mir as M  # noqa: E402  (installs the MIR term and type writers into fixture_records)
import fixture_records as R  # noqa: E402
from fixture_cli import write_files  # noqa: E402
from fixture_vocab import write_uid, z_blob  # noqa: E402

API_VERSION = "1.0"

# ---------------------------------------------------------------------------
# Vocabulary of the examples: identifiers, types, terms.


def persistent(name: str):
    return (name, ("persistent",))


def local(name: str, n: int):
    return (name, ("gen", n, "local"))


INT_U = persistent("int")
BOOL_U = persistent("bool")
STRING_U = persistent("string")
LIST_U = persistent("list")
A = persistent("a")

INT = ("con", INT_U, [])
BOOL = ("con", BOOL_U, [])
STRING = ("con", STRING_U, [])
TA = ("var", A)


def list_of(t):
    return ("con", LIST_U, [t])


def map_of(k, v):
    return ("con", persistent("Map.t"), [k, v])


def arrow(*ts):
    t = ts[-1]
    for a in reversed(ts[:-1]):
        t = ("arrow", a, t)
    return t


def applied(uid, t, params=(), args=()):
    """An applied symbol: (typed symbol (uid, schema), type arguments, type)."""
    return ((uid, (list(params), t)), list(args), t)


def z(n: int):
    return (("const", ("z", n)), INT, None)


def s(text: str):
    return (("const", ("string", text)), STRING, None)


def var(uid, t):
    return (("var", uid, t), t, None)


CONS = persistent("::")
NIL = persistent("[]")


def cons_applied(elt):
    return applied(CONS, arrow(elt, list_of(elt), list_of(elt)), [A], [elt])


def nil_applied(elt):
    return applied(NIL, list_of(elt), [A], [elt])


def mir_list(elt, items):
    """A list term: constructor cells "::" ending in "[]"."""
    t = (("construct", nil_applied(elt), [], None), list_of(elt), None)
    for x in reversed(items):
        t = (("construct", cons_applied(elt), [x, t], None), list_of(elt), None)
    return t


def call(f_uid, f_ty, args, result_ty):
    return (("apply", (("sym", applied(f_uid, f_ty)), f_ty, None), list(args)), result_ty, None)


def mir_map(k, v, default, bindings):
    """A map term: `Map.add'` applications, each holding the rest of the map as its first argument, down to
    `Map.const default`; the bindings (key term, value term) innermost first."""
    m = map_of(k, v)
    t = call(persistent("Map.const"), arrow(v, m), [default], m)
    for key, value in bindings:
        t = call(persistent("Map.add'"), arrow(m, k, v, m), [t, key, value], m)
    return t


# ---------------------------------------------------------------------------
# The three examples.

# model: the counterexample x = [3; 1; 4] of type int list.
X = local("x", 1)
MODEL_X = ([], [(applied(X, list_of(INT)), mir_list(INT, [z(3), z(1), z(4)]))], [], True, True, [])

# fun-decomp: the regions of clamp (lo : int) (hi : int) (x : int) : int.
CLAMP = local("clamp", 2)
LO, HI, XX = local("lo", 3), local("hi", 4), local("x", 5)
LT = persistent("<")
GT = persistent(">")
NOT = persistent("not")
CMP_TY = arrow(INT, INT, BOOL)


def lt(a, b):
    return call(LT, CMP_TY, [a, b], BOOL)


def gt(a, b):
    return call(GT, CMP_TY, [a, b], BOOL)


def not_(a):
    return call(NOT, arrow(BOOL, BOOL), [a], BOOL)


VLO, VHI, VX = var(LO, INT), var(HI, INT), var(XX, INT)

# (constraint terms, invariant term, constraint texts, invariant text, sample (lo, hi, x), result)
CLAMP_REGIONS = [
    ([lt(VX, VLO)], VLO, ["x < lo"], "lo", (0, 10, -5), 0),
    ([not_(lt(VX, VLO)), gt(VX, VHI)], VHI, ["not (x < lo)", "x > hi"], "hi", (0, 10, 15), 10),
    ([not_(lt(VX, VLO)), not_(gt(VX, VHI))], VX, ["not (x < lo)", "not (x > hi)"], "x", (0, 10, 7), 7),
]
CLAMP_ARGS = [("lo", LO), ("hi", HI), ("x", XX)]


def region_meta(arg_names, sample, result, inv_text, constraint_texts, extra=()):
    return list(extra) + [
        ("model", ("assoc", [(n, ("term", z(v))) for n, v in zip(arg_names, sample)])),
        ("model_eval", ("term", z(result))),
        ("str", ("assoc", [("invariant", ("string", inv_text)),
                           ("constraints", ("list", [("string", c) for c in constraint_texts]))])),
    ]


def clamp_region(i, r):
    constraints, inv, ctexts, itext, sample, result = r
    model = ([], [(applied(uid, INT), z(v)) for (_, uid), v in zip(CLAMP_ARGS, sample)], [], True, True, [])
    meta = region_meta([n for n, _ in CLAMP_ARGS], sample, result, itext, ctexts, extra=[("id", ("int", i))])
    return (constraints, inv, meta, ("feasible", model))


FUN_DECOMP_CLAMP = (CLAMP, [(uid, INT) for _, uid in CLAMP_ARGS],
                    [clamp_region(i + 1, r) for i, r in enumerate(CLAMP_REGIONS)])

# decl: type 'a tree = Leaf | Node of { left : 'a tree; value : 'a; right : 'a tree }.
TREE = local("tree", 6)
TREE_A = ("con", TREE, [TA])
DECL_TREE = (TREE, [A], ("algebraic", [
    (persistent("Leaf"), None, [], None),
    (persistent("Node"), [persistent("left"), persistent("value"), persistent("right")], [TREE_A, TA, TREE_A],
     "a node with its two subtrees"),
]), [TREE], None)


# model_map_cell_written_twice: a map whose cell is a term met before at another offset, x : Map.t[int, M] =
# {0: B} with the default A, where M = Map.t[Map.t[int, int], int] (maps keyed by maps), A = Map.const 0 of type
# M, B = A with the binding K -> 5, and K = {1: 2} of type Map.t[int, int].  Written with sharing, except that the
# key 0 and B's A are each written afresh (the writer's sharing table cleared just before them, which the format
# allows).  The fast term reader reads B's cell A ahead of its lookup in the table, and B's key K in between: a
# map of a type not met before, whose two symbol terms (Map.add' and Map.const at that type) are new and kept
# with the state.  The lookup then finds the A read as the default, and the node built for B's A is left unused.
# The key 0, like the 0 in B's A, is read ahead and found made too (its node left unused as well): it brings the
# count of values the state keeps to destroy to where K's two symbols take the last of the room made when B's A
# was read ahead, just before its unused node needs a place there.
MAP_KEY = map_of(INT, INT)
MAP_OF_MAPS = map_of(MAP_KEY, INT)
MAP_A = mir_map(MAP_KEY, INT, z(0), [])
MAP_K = mir_map(INT, INT, z(0), [(z(1), z(2))])
MAP_B = call(persistent("Map.add'"), arrow(MAP_OF_MAPS, MAP_KEY, INT, MAP_OF_MAPS), [M.Afresh(MAP_A), MAP_K, z(5)],
             MAP_OF_MAPS)
MODEL_MAP_CELL_WRITTEN_TWICE = ([], [(applied(local("x", 1), map_of(INT, MAP_OF_MAPS)),
                                      mir_map(INT, MAP_OF_MAPS, MAP_A, [(M.Afresh(z(0)), MAP_B)]))],
                                [], True, True, [])


def top(write, value) -> bytes:
    w = Writer()
    return w.finish(write(w, value))


def model_bytes(m) -> bytes:
    return top(R.write_model, m)


def fun_decomp_bytes(fd) -> bytes:
    return top(R.write_fun_decomp, fd)


def decl_ty_bytes(d) -> bytes:
    return top(M.write_mir_decl_ty, d)


def decl_bytes(tag: str, payload) -> bytes:
    return top(R.write_decl, (tag, payload))


# ---------------------------------------------------------------------------
# Documents.


def json_document(kind: str, data: bytes) -> str:
    return json.dumps({"kind": kind, "data": bf.to_base64(data), "api_version": API_VERSION}, indent=2) + "\n"


def yaml_document(kind: str, data: bytes) -> str:
    # The version is quoted: a plain 1.0 would be read as a number.
    return f"kind: {kind}\ndata: {bf.to_base64(data)}\napi_version: \"{API_VERSION}\"\n"


# ---------------------------------------------------------------------------
# Expected outputs, in the JSON form of the Python syntax tree.

LOAD = ["Load"]


def Name(n: str):
    return ["Name", {"id": n, "ctx": LOAD}]


def Const(tag: str, v=None):
    value = ["Unit"] if tag == "Unit" else [tag, v]
    return ["Constant", {"value": value, "kind": None}]


def IntC(n: int):
    return Const("Int", n)


def StrC(text: str):
    return Const("String", text)


def Tuple_(elts):
    return ["Tuple", {"elts": elts, "ctx": LOAD, "dims": []}]


def Subscript(head: str, args):
    sl = args[0] if len(args) == 1 else Tuple_(args)
    return ["Subscript", {"value": Name(head), "slice": sl, "ctx": LOAD}]


def List_(elts):
    return ["List", {"elts": elts, "ctx": LOAD}]


def Dict_(pairs):
    return ["Dict", {"keys": [k for k, _ in pairs], "values": [v for _, v in pairs]}]


def Call(f: str, args=(), keywords=()):
    return ["Call", {"func": Name(f), "args": list(args),
                     "keywords": [{"arg": k, "value": v} for k, v in keywords]}]


def AnnAssign(target: str, annotation, value):
    return ["AnnAssign", {"target": Name(target), "annotation": annotation, "value": value, "simple": 1}]


def Assign(target: str, value):
    return ["Assign", {"targets": [Name(target)], "value": value, "type_comment": None}]


EMPTY_ARGUMENTS = {"posonlyargs": [], "args": [], "vararg": None, "kwonlyargs": [], "kw_defaults": [],
                   "kwarg": None, "defaults": []}


def Lambda(body):
    return ["Lambda", {"args": EMPTY_ARGUMENTS, "body": body}]


def defaultdict_of(default, pairs):
    """A map's value: defaultdict(lambda: default, {key: value, ...}), the dict left out when empty."""
    return Call("defaultdict", [Lambda(default)] + ([Dict_(pairs)] if pairs else []))


def test_function(name: str, func: str, doc: str, kwargs, annotation, expected):
    def assign(target, value):
        return AnnAssign(target, annotation, value) if annotation is not None else Assign(target, value)
    body = [["ExprStmt", {"value": StrC(doc)}],
            assign("result", Call(func, [], kwargs)),
            assign("expected", expected),
            ["Assert", {"test": ["Compare", {"left": Name("result"), "ops": [["Eq"]],
                                             "comparators": [Name("expected")]}], "msg": None}]]
    return ["FunctionDef", {"name": name, "args": EMPTY_ARGUMENTS, "body": body, "decorator_list": [],
                            "returns": None, "type_comment": None, "type_params": []}]


def docstring(name: str, invariant: str, constraints: List[str]) -> str:
    lines = [f"- invariant: {invariant}", "- constraints:"] + [f"    - {c}" for c in constraints]
    return name + "\n\n" + "\n".join(lines) + "\n"


TESTS_ANNOTATION = Subscript("dict", [Name("str"), Subscript("dict", [Name("str"), Name("Any")])])


def test_table(entries):
    """entries: (test name, [(argument, expr)], expected expr)."""
    return AnnAssign("tests", TESTS_ANNOTATION, Dict_([
        (StrC(name), Dict_([(StrC("input_kwargs"), Dict_([(StrC(k), v) for k, v in kwargs])),
                            (StrC("expected"), expected)]))
        for name, kwargs, expected in entries]))


def dataclass(name: str, params: List[str], fields):
    body = [AnnAssign(f, ann, None) for f, ann in fields] or [["Pass"]]
    bases = [] if not params else [Subscript("Generic", [Name(p) for p in params])]
    return ["ClassDef", {"name": name, "bases": bases, "keywords": [], "body": body,
                         "decorator_list": [Name("dataclass")]}]


def type_var(name: str):
    return Assign(name, Call("TypeVar", [StrC(name)]))


def union(name: str, members):
    v = members[0]
    for m in members[1:]:
        v = ["BinOp", {"left": v, "op": ["BitOr"], "right": m}]
    return Assign(name, v)


def expected_model_x():
    return [AnnAssign("x", Subscript("list", [Name("int")]), List_([IntC(3), IntC(1), IntC(4)]))]


def expected_model_map_cell_written_twice():
    a = defaultdict_of(IntC(0), [])
    k = defaultdict_of(IntC(0), [(IntC(1), IntC(2))])
    b = defaultdict_of(IntC(0), [(k, IntC(5))])
    annotation = Subscript("defaultdict", [Name("int"), Name("Map.t")])
    return [AnnAssign("x", annotation, defaultdict_of(a, [(IntC(0), b)]))]


def _clamp_cases():
    for i, r in enumerate(CLAMP_REGIONS, start=1):
        _, _, ctexts, itext, sample, result = r
        kwargs = [(n, IntC(v)) for (n, _), v in zip(CLAMP_ARGS, sample)]
        yield f"test_{i}", ctexts, itext, kwargs, IntC(result)


def expected_fun_decomp_clamp():
    return [test_function(name, "clamp", docstring(name, itext, ctexts), kwargs, Name("int"), exp)
            for name, ctexts, itext, kwargs, exp in _clamp_cases()]


def expected_fun_decomp_clamp_dict():
    return [test_table([(name, kwargs, exp) for name, _, _, kwargs, exp in _clamp_cases()])]


def expected_decl_tree():
    tree_a = Subscript("tree", [Name("a")])
    return [type_var("a"),
            dataclass("Leaf", [], []),
            dataclass("Node", ["a"], [("left", tree_a), ("value", Name("a")), ("right", tree_a)]),
            union("tree", [Name("Leaf"), Subscript("Node", [Name("a")])])]


# The compact text of a JSON value, as the command writes it.

def _float_text(x: float) -> str:
    if math.isnan(x):
        return "NaN"
    if math.isinf(x):
        return "Infinity" if x > 0 else "-Infinity"
    t = "%.16g" % x
    if float(t) != x:
        t = "%.17g" % x
    if all(c in "-0123456789" for c in t):
        t += ".0"
    return t


_ESCAPES = {'"': '\\"', "\\": "\\\\", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t"}


def _string_text(text: str) -> str:
    out = ['"']
    for c in text:
        if c in _ESCAPES:
            out.append(_ESCAPES[c])
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append("\\u%04x" % ord(c))
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def compact(v) -> str:
    if v is None:
        return "null"
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return _float_text(v)
    if isinstance(v, str):
        return _string_text(v)
    if isinstance(v, list):
        return "[" + ",".join(compact(x) for x in v) + "]"
    if isinstance(v, dict):
        return "{" + ",".join(_string_text(k) + ":" + compact(x) for k, x in v.items()) + "}"
    raise TypeError(v)


def _flat(v) -> str:
    if isinstance(v, list):
        return "[ " + ", ".join(_flat(x) for x in v) + " ]" if v else "[]"
    if isinstance(v, dict):
        return "{ " + ", ".join(_string_text(k) + ": " + _flat(x) for k, x in v.items()) + " }" if v else "{}"
    return compact(v)


def pretty(v, indent: int = 0, column: int = 0, width: int = 78) -> str:
    """The pretty form: a value that fits in the rest of the line stays on it;
    otherwise each element or member goes on a line of its own, two columns
    deeper, and the closing bracket or brace on a line at the opening's
    indentation."""
    one = _flat(v)
    if column + len(one) <= width or not isinstance(v, (list, dict)) or not v:
        return one
    pad = " " * (indent + 2)
    if isinstance(v, list):
        items = [pad + pretty(x, indent + 2, indent + 2, width) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, x in v.items():
        key = _string_text(k) + ": "
        items.append(pad + key + pretty(x, indent + 2, indent + 2 + len(key), width))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


# ---------------------------------------------------------------------------
# Documents of the end-to-end suite that are not examples: converter failures
# and hostile payloads.


def _two_constants() -> bytes:
    return model_bytes(([], [(applied(local("a", 1), INT), z(1)), (applied(local("b", 2), INT), z(2))],
                        [], True, True, []))


def _region_without_str() -> bytes:
    meta = [("model", ("assoc", [("x", ("term", z(1)))])), ("model_eval", ("term", z(2)))]
    region = ([], var(XX, INT), meta, ("unknown",))
    return fun_decomp_bytes((local("f", 7), [(XX, INT)], [region]))


def _decl_fun() -> bytes:
    f = local("f", 7)
    hints = (("no_validate",), None, [], [], None, None, None)
    fun_def = (f, ([], arrow(INT, INT)), [(XX, INT)], var(XX, INT), None, ("defined", False, False), hints)
    return decl_bytes("fun", fun_def)


def _cyclic_type() -> bytes:
    # An arrow type whose argument and result are the arrow itself: each
    # pointer goes back to the start of the constructor that holds it, which
    # the format allows, yet the type never ends.
    w = Writer()
    ty_at = w.pos
    w.buf += bf.header(bf.K_CSTORN, 1) + bf.uleb128(3)
    w.put(NULL)
    w.put(Ptr(ty_at))
    w.put(Ptr(ty_at))
    term = w.array([w.cstor(0, [w.cstor(2, [z_blob(1)])]), Ptr(ty_at), NULL])
    return _model_with_raw_constant(w, term.target)


def _model_with_raw_constant(w: Writer, term_at: int) -> bytes:
    sym = R.write_applied(w, applied(X, INT))
    pair = w.array([sym, Ptr(term_at)])
    consts = w.array([pair])
    top_ = w.array([w.array([]), consts, w.array([]), bf.TRUE, bf.TRUE, w.array([])])
    return w.finish(top_)


def _exponential_tuple(levels: int) -> bytes:
    # t0 = 1; t(k+1) = (tk, tk): a few bytes per level, 2^levels leaves.
    w = Writer()
    int_ty = M.write_ty(w, INT)
    t = M.write_term(w, z(1))
    ty = int_ty
    for _ in range(levels):
        # The tuple's type is written as the pair type of the element type.
        ty_arr = w.array([ty, ty])
        ty = w.cstor(2, [ty_arr])
        args = w.array([t, t])
        view = w.cstor(8, [args])
        t = w.array([view, ty, NULL])
    return _model_with_raw_constant(w, t.target)


def _exponential_decl(levels: int) -> bytes:
    # type t = { f : T } where T0 = int and T(k+1) = (Tk, Tk) pair: the
    # field's type has 2^levels leaves.
    w = Writer()
    ty = M.write_ty(w, INT)
    pair = persistent("pair")
    for _ in range(levels):
        ty = w.cstor(3, [write_uid(w, pair), w.array([ty, ty])])
    t = local("t", 6)
    return w.finish(M.write_mir_decl_ty(w, (t, [], ("record", [(persistent("f"), ty, None)]), [t], None)))


def _huge_count() -> bytes:
    # A model record whose constant list claims 2^62 items and holds none.
    w = Writer()
    at = w.pos
    w.buf += bf.header(bf.K_ARRAY, 1 << 62)
    top_ = w.array([w.array([]), Ptr(at), w.array([]), bf.TRUE, bf.TRUE, w.array([])])
    return w.finish(top_)


# ---------------------------------------------------------------------------
# What the command writes.

# name -> (kind, bytes)
EXAMPLES: Dict[str, Tuple[str, Callable[[], bytes]]] = {
    "model": ("mir.model", lambda: model_bytes(MODEL_X)),
    "fun_decomp": ("mir.fun_decomp", lambda: fun_decomp_bytes(FUN_DECOMP_CLAMP)),
    "decl": ("mir.decl", lambda: decl_ty_bytes(DECL_TREE)),
}

# Expected outputs of the examples and of the suite's documents that convert: file name -> statements.
EXPECTED: Dict[str, Callable[[], list]] = {
    "model.out.json": expected_model_x,
    "fun_decomp.out.json": expected_fun_decomp_clamp,
    "fun_decomp.as_dict.out.json": expected_fun_decomp_clamp_dict,
    "decl.out.json": expected_decl_tree,
    "model_map_cell_written_twice.out.json": expected_model_map_cell_written_twice,
}

# Documents of the suite: file name -> (kind, bytes), written as JSON or YAML by the name's ending.
SUITE_DOCS: Dict[str, Tuple[str, Callable[[], bytes]]] = {
    "model_two_constants.json": ("mir.model", _two_constants),
    "fun_decomp_without_str.json": ("mir.fun_decomp", _region_without_str),
    "decl_fun.json": ("mir.decl", _decl_fun),
    "cyclic_type.json": ("mir.model", _cyclic_type),
    "exponential_tuple.json": ("mir.model", lambda: _exponential_tuple(64)),
    "exponential_decl.json": ("mir.decl", lambda: _exponential_decl(64)),
    "huge_count.json": ("mir.model", _huge_count),
    "model_map_cell_written_twice.json": ("mir.model", lambda: model_bytes(MODEL_MAP_CELL_WRITTEN_TWICE)),
    "model_map_cell_written_twice.yaml": ("mir.model", lambda: model_bytes(MODEL_MAP_CELL_WRITTEN_TWICE)),
}


def files() -> Dict[str, str]:
    """Every file this tool writes, by path relative to the repository root."""
    out: Dict[str, str] = {}
    for name, (kind, make) in EXAMPLES.items():
        data = make()
        out[f"examples/{name}.json"] = json_document(kind, data)
        out[f"examples/{name}.yaml"] = yaml_document(kind, data)
    for name, make in EXPECTED.items():
        statements = make()
        out[f"tests/fixtures/examples/{name}"] = compact(statements) + "\n"
        out[f"tests/fixtures/examples/{name.replace('.out.', '.pretty.')}"] = pretty(statements)
    for name, (kind, make) in SUITE_DOCS.items():
        document = yaml_document if name.endswith(".yaml") else json_document
        out[f"tests/fixtures/examples/{name}"] = document(kind, make())
    return out


# ---------------------------------------------------------------------------
# Large artifacts for the benchmark script.  Written without sharing, in
# loops, so that a million list cells need neither deep recursion nor a memo
# of a million keys.


def large_model(count: int) -> bytes:
    """One constant: a list of `count` integers."""
    w = Writer()
    int_ty = M.write_ty(w, INT)
    list_ty = M.write_ty(w, list_of(INT))
    cons_sym = R.write_applied(w, cons_applied(INT))
    nil_sym = R.write_applied(w, nil_applied(INT))
    cell = w.array([w.cstor(5, [nil_sym, w.array([]), NULL]), list_ty, NULL])
    x = 0x2545F491
    values = []
    for _ in range(count):
        x = (x * 6364136223846793005 + 1442695040888963407) & ((1 << 64) - 1)
        values.append((x >> 33) - (1 << 30))
    for v in reversed(values):
        head = w.array([w.cstor(0, [w.cstor(2, [z_blob(v)])]), int_ty, NULL])
        cell = w.array([w.cstor(5, [cons_sym, w.array([head, cell]), NULL]), list_ty, NULL])
    return _model_with_raw_constant(w, cell.target)


MAP_TY = ("con", persistent("Map.t"), [INT, INT])


def large_map(count: int) -> bytes:
    """One constant of type Map.t[int, int]: a chain of `count` Map.add'
    applications (each holding the rest of the chain as its first argument)
    ending in Map.const 0."""
    w = Writer()
    int_ty = M.write_ty(w, INT)
    map_ty = M.write_ty(w, MAP_TY)

    def sym_term(name, ty):
        return w.array([w.cstor(4, [R.write_applied(w, applied(persistent(name), ty))]), M.write_ty(w, ty), NULL])

    add = sym_term("Map.add'", arrow(MAP_TY, INT, INT, MAP_TY))
    const = sym_term("Map.const", arrow(INT, MAP_TY))

    def int_term(n: int) -> Imm:
        return w.array([w.cstor(0, [w.cstor(2, [z_blob(n)])]), int_ty, NULL])

    chain = w.array([w.cstor(2, [const, w.array([int_term(0)])]), map_ty, NULL])
    x = 0x5DEECE66
    for i in range(count):
        x = (x * 6364136223846793005 + 1442695040888963407) & ((1 << 64) - 1)
        chain = w.array([w.cstor(2, [add, w.array([chain, int_term(i), int_term((x >> 33) - (1 << 30))])]),
                         map_ty, NULL])
    return _model_with_raw_constant(w, chain.target)


def large_shared_string(count: int, one_term: bool = False) -> bytes:
    """One constant: a list of `count` string terms, each written on its own
    but all pointing to one string of 64 KiB (a document of a few hundred
    kilobytes that stands for `count` copies of the string); with `one_term`,
    every cell points to one and the same string term instead."""
    w = Writer()
    str_ty = M.write_ty(w, STRING)
    list_ty = M.write_ty(w, list_of(STRING))
    cons_sym = R.write_applied(w, cons_applied(STRING))
    nil_sym = R.write_applied(w, nil_applied(STRING))
    text = Ptr(w.put(Str("x" * 65536)))
    cell = w.array([w.cstor(5, [nil_sym, w.array([]), NULL]), list_ty, NULL])
    shared = w.array([w.cstor(0, [w.cstor(1, [text])]), str_ty, NULL])
    for _ in range(count):
        head = shared if one_term else w.array([w.cstor(0, [w.cstor(1, [text])]), str_ty, NULL])
        cell = w.array([w.cstor(5, [cons_sym, w.array([head, cell]), NULL]), list_ty, NULL])
    return _model_with_raw_constant(w, cell.target)


def large_fun_decomp(count: int) -> bytes:
    """`count` regions of a function of two integers."""
    w = Writer()
    f, a, b = local("f", 1), local("a", 2), local("b", 3)
    int_ty = M.write_ty(w, INT)
    bool_ty = M.write_ty(w, BOOL)
    va, vb = M.write_term(w, var(a, INT)), M.write_term(w, var(b, INT))
    lt_sym = M.write_term(w, (("sym", applied(LT, CMP_TY)), CMP_TY, None))

    def int_term(n: int) -> Imm:
        return w.array([w.cstor(0, [w.cstor(2, [z_blob(n)])]), int_ty, NULL])

    def string_meta(text: str) -> Imm:
        return w.cstor(4, [Str(text)])

    def entry(key: str, meta: Imm) -> Imm:
        return w.array([Str(key), meta])

    regions = []
    for i in range(count):
        bound = int_term(i)
        constraint = w.array([w.cstor(2, [lt_sym, w.array([va, bound])]), bool_ty, NULL])
        model = w.cstor(5, [w.array([entry("a", w.cstor(6, [int_term(i - 1)])),
                                     entry("b", w.cstor(6, [int_term(-i)]))])])
        texts = w.cstor(5, [w.array([entry("invariant", string_meta(f"a + b = {-1}")),
                                     entry("constraints", w.cstor(7, [w.array([string_meta(f"a < {i}")])]))])])
        meta = w.array([entry("model", model), entry("model_eval", w.cstor(6, [int_term(-1)])),
                        entry("str", texts)])
        regions.append(w.array([w.array([constraint]), va, meta, Cstor0(0)]))
    args = w.array([w.array([M.write_uid(w, a), int_ty]), w.array([M.write_uid(w, b), int_ty])])
    del vb
    return w.finish(w.array([M.write_uid(w, f), args, w.array(regions)]))


def deep_tuple(count: int) -> bytes:
    """One constant: `count` pairs, each the first element of the next, (((1, 1), 1), ..., 1)."""
    w = Writer()
    int_ty = M.write_ty(w, INT)
    one = M.write_term(w, z(1))
    t = one
    ty = int_ty
    for _ in range(count):
        ty = w.cstor(2, [w.array([ty, int_ty])])
        view = w.cstor(8, [w.array([t, one])])
        t = w.array([view, ty, NULL])
    return _model_with_raw_constant(w, t.target)


def large_decl(count: int) -> bytes:
    """A variant type with `count` constructors of two arguments each."""
    t = local("big", 1)
    t_a = ("con", t, [TA])
    rows = [(persistent(f"C{i}"), None, [INT, t_a] if i % 2 else [TA, list_of(STRING)], None) for i in range(count)]
    return decl_ty_bytes((t, [A], ("algebraic", rows), None, None))


LARGE = {"model": ("mir.model", large_model), "fun_decomp": ("mir.fun_decomp", large_fun_decomp),
         "decl": ("mir.decl", large_decl), "map": ("mir.model", large_map),
         "deep_tuple": ("mir.model", deep_tuple),
         "shared_string": ("mir.model", large_shared_string),
         "shared_string_term": ("mir.model", lambda count: large_shared_string(count, one_term=True))}


# ---------------------------------------------------------------------------


def repo_root() -> str:
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main(argv: Optional[List[str]] = None) -> int:
    ap = argparse.ArgumentParser(description="Write the example and end-to-end artifact documents.")
    ap.add_argument("--root", default=repo_root(), help="repository root")
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing")
    ap.add_argument("--large", choices=sorted(LARGE), help="write one large artifact document instead")
    ap.add_argument("--count", type=int, default=1000, help="size of the large artifact")
    ap.add_argument("--out", help="output file of --large")
    ap.add_argument("--yaml", action="store_true", help="write the large artifact as YAML")
    args = ap.parse_args(argv)

    if args.large:
        kind, make = LARGE[args.large]
        data = make(args.count)
        text = yaml_document(kind, data) if args.yaml else json_document(kind, data)
        if args.out:
            with open(args.out, "w", encoding="utf-8") as f:
                f.write(text)
        else:
            sys.stdout.write(text)
        return 0

    return write_files(files(), args.root, args.check)


if __name__ == "__main__":
    sys.exit(main())
