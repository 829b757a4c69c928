#!/usr/bin/env python3
"""Checks that an output document of orvanex-codegen is valid Python.

Usage: pycheck.py [FILE]   (standard input when FILE is absent or "-")

The document is the JSON array of statements the code generator writes.  The
check rebuilds Python's own `ast` nodes from it, strictly: an unknown tag, a
missing or extra member, or a scalar of the wrong type is an error.  It then
compiles the tree (with assignment targets put into Store context, as
Python's compiler requires; the generator keeps them in Load context), turns
it into source text with `ast.unparse`, and compiles that text too, after the
imports a user of the generated code would add.

Exit status 0 when everything compiles; otherwise the error is printed on
standard error and the exit status is 1.  Python 3.11 standard library only.
"""

import ast
import copy
import json
import sys

USER_IMPORTS = (
    "from __future__ import annotations\n"
    "from collections import defaultdict\n"
    "from dataclasses import dataclass\n"
    "from typing import Any, Generic, TypeVar\n"
)


class FormError(Exception):
    pass


def where(path):
    return "/".join(str(p) for p in path) or "<top>"


def fail(path, msg):
    raise FormError(f"at {where(path)}: {msg}")


# ---------------------------------------------------------------------------
# Scalars and shapes


def want_str(v, path):
    if not isinstance(v, str):
        fail(path, f"expected a string, got {json.dumps(v)}")
    return v


def want_ident(v, path):
    if not want_str(v, path).isidentifier():
        fail(path, f"not an identifier: {v!r}")
    return v


def want_int(v, path):
    if not isinstance(v, int) or isinstance(v, bool):
        fail(path, f"expected an integer, got {json.dumps(v)}")
    return v


def want_bool(v, path):
    if not isinstance(v, bool):
        fail(path, f"expected a boolean, got {json.dumps(v)}")
    return v


def want_float(v, path):
    if not isinstance(v, float):
        fail(path, f"expected a float, got {json.dumps(v)}")
    return v


def want_list(v, path):
    if not isinstance(v, list):
        fail(path, f"expected an array, got {json.dumps(v)[:60]}")
    return v


def opt(v, path, read):
    return None if v is None else read(v, path)


def each(v, path, read):
    return [read(x, path + [i]) for i, x in enumerate(want_list(v, path))]


def record(v, path, fields):
    """An object with exactly these members, in this order."""
    if not isinstance(v, Members):
        fail(path, f"expected an object with {', '.join(fields)}, got {json.dumps(v)[:60]}")
    keys = [k for k, _ in v.items]
    if keys != list(fields):
        fail(path, f"expected members {list(fields)}, got {keys}")
    return {k: x for k, x in v.items}


def tagged(v, path, tags):
    """A ["Tag"] or ["Tag", payload] array; returns (tag, payload or None)."""
    want_list(v, path)
    if not v or not isinstance(v[0], str):
        fail(path, "expected a tagged array")
    tag = v[0]
    if tag not in tags:
        fail(path, f"unknown tag {tag!r}")
    has_arg = tags[tag]
    if len(v) != (2 if has_arg else 1):
        fail(path, f"wrong number of elements for {tag}")
    return tag, (v[1] if has_arg else None)


class Members:
    """A JSON object with its members in document order (repeats kept)."""

    def __init__(self, items):
        self.items = items


def load(text):
    return json.loads(text, object_pairs_hook=Members)


# ---------------------------------------------------------------------------
# Nodes

ENUMS = {
    "bool_op": ["And", "Or"],
    "operator": ["Add", "Sub", "Mult", "MatMult", "Div", "Mod", "Pow", "LShift", "RShift", "BitOr",
                 "BitXor", "BitAnd", "FloorDiv"],
    "unary_op": ["Invert", "Not", "UAdd", "USub"],
    "cmpop": ["Eq", "NotEq", "Lt", "LtE", "Gt", "GtE", "Is", "IsNot", "In", "NotIn"],
    "expr_context": ["Load", "Store", "Del"],
}


def enum(kind):
    def read(v, path):
        tag, _ = tagged(v, path, {n: False for n in ENUMS[kind]})
        return getattr(ast, tag)()
    return read


ctx = enum("expr_context")
operator = enum("operator")
cmpop = enum("cmpop")


def constant_value(v, path):
    tag, p = tagged(v, path, {"Unit": False, "String": True, "Bytes": True, "Bool": True, "Int": True,
                              "Float": True})
    p_path = path + [tag]
    if tag == "Unit":
        return None
    if tag == "String":
        return want_str(p, p_path)
    if tag == "Bytes":
        return want_str(p, p_path).encode("utf-8", "surrogatepass")
    if tag == "Bool":
        return want_bool(p, p_path)
    if tag == "Int":
        return want_int(p, p_path)
    return want_float(p, p_path)


def keyword(v, path):
    r = record(v, path, ["arg", "value"])
    return ast.keyword(arg=opt(r["arg"], path + ["arg"], want_ident), value=expr(r["value"], path + ["value"]))


def arg(v, path):
    r = record(v, path, ["arg", "annotation", "type_comment"])
    return ast.arg(arg=want_ident(r["arg"], path + ["arg"]),
                   annotation=opt(r["annotation"], path + ["annotation"], expr),
                   type_comment=opt(r["type_comment"], path + ["type_comment"], want_str))


def arguments(v, path):
    r = record(v, path, ["posonlyargs", "args", "vararg", "kwonlyargs", "kw_defaults", "kwarg", "defaults"])
    return ast.arguments(
        posonlyargs=each(r["posonlyargs"], path + ["posonlyargs"], arg),
        args=each(r["args"], path + ["args"], arg),
        vararg=opt(r["vararg"], path + ["vararg"], arg),
        kwonlyargs=each(r["kwonlyargs"], path + ["kwonlyargs"], arg),
        kw_defaults=each(r["kw_defaults"], path + ["kw_defaults"], lambda x, p: opt(x, p, expr)),
        kwarg=opt(r["kwarg"], path + ["kwarg"], arg),
        defaults=each(r["defaults"], path + ["defaults"], expr))


def comprehension(v, path):
    r = record(v, path, ["target", "iter", "ifs", "is_async"])
    return ast.comprehension(target=expr(r["target"], path + ["target"]), iter=expr(r["iter"], path + ["iter"]),
                             ifs=each(r["ifs"], path + ["ifs"], expr),
                             is_async=want_int(r["is_async"], path + ["is_async"]))


EXPR_TAGS = {n: True for n in ["Constant", "BoolOp", "BinOp", "UnaryOp", "IfExp", "Set", "ListComp", "List",
                               "Tuple", "Name", "Attribute", "Subscript", "Call", "Lambda", "Dict", "Compare"]}


def expr(v, path):
    tag, p = tagged(v, path, EXPR_TAGS)
    path = path + [tag]
    if tag == "Constant":
        r = record(p, path, ["value", "kind"])
        return ast.Constant(value=constant_value(r["value"], path + ["value"]),
                            kind=opt(r["kind"], path + ["kind"], want_str))
    if tag == "BoolOp":
        enum("bool_op")(p, path)
        fail(path, "a boolean operation without operands is not Python")
    if tag == "UnaryOp":
        enum("unary_op")(p, path)
        fail(path, "a unary operation without operand is not Python")
    if tag == "BinOp":
        r = record(p, path, ["left", "op", "right"])
        return ast.BinOp(left=expr(r["left"], path + ["left"]), op=operator(r["op"], path + ["op"]),
                         right=expr(r["right"], path + ["right"]))
    if tag == "IfExp":
        want_list(p, path)
        if len(p) != 3:
            fail(path, "a conditional expression needs three expressions")
        test, body, orelse = (expr(x, path + [i]) for i, x in enumerate(p))
        return ast.IfExp(test=test, body=body, orelse=orelse)
    if tag == "Set":
        return ast.Set(elts=each(p, path, expr))
    if tag == "ListComp":
        r = record(p, path, ["elt", "generators"])
        return ast.ListComp(elt=expr(r["elt"], path + ["elt"]),
                            generators=each(r["generators"], path + ["generators"], comprehension))
    if tag == "List":
        r = record(p, path, ["elts", "ctx"])
        return ast.List(elts=each(r["elts"], path + ["elts"], expr), ctx=ctx(r["ctx"], path + ["ctx"]))
    if tag == "Tuple":
        r = record(p, path, ["elts", "ctx", "dims"])
        each(r["dims"], path + ["dims"], expr)
        return ast.Tuple(elts=each(r["elts"], path + ["elts"], expr), ctx=ctx(r["ctx"], path + ["ctx"]))
    if tag == "Name":
        r = record(p, path, ["id", "ctx"])
        return ast.Name(id=want_ident(r["id"], path + ["id"]), ctx=ctx(r["ctx"], path + ["ctx"]))
    if tag == "Attribute":
        r = record(p, path, ["value", "attr", "ctx"])
        return ast.Attribute(value=expr(r["value"], path + ["value"]), attr=want_ident(r["attr"], path + ["attr"]),
                             ctx=ctx(r["ctx"], path + ["ctx"]))
    if tag == "Subscript":
        r = record(p, path, ["value", "slice", "ctx"])
        return ast.Subscript(value=expr(r["value"], path + ["value"]), slice=expr(r["slice"], path + ["slice"]),
                             ctx=ctx(r["ctx"], path + ["ctx"]))
    if tag == "Call":
        r = record(p, path, ["func", "args", "keywords"])
        return ast.Call(func=expr(r["func"], path + ["func"]), args=each(r["args"], path + ["args"], expr),
                        keywords=each(r["keywords"], path + ["keywords"], keyword))
    if tag == "Lambda":
        r = record(p, path, ["args", "body"])
        return ast.Lambda(args=arguments(r["args"], path + ["args"]), body=expr(r["body"], path + ["body"]))
    if tag == "Dict":
        r = record(p, path, ["keys", "values"])
        return ast.Dict(keys=each(r["keys"], path + ["keys"], lambda x, q: opt(x, q, expr)),
                        values=each(r["values"], path + ["values"], expr))
    r = record(p, path, ["left", "ops", "comparators"])
    return ast.Compare(left=expr(r["left"], path + ["left"]), ops=each(r["ops"], path + ["ops"], cmpop),
                       comparators=each(r["comparators"], path + ["comparators"], expr))


def alias(v, path):
    r = record(v, path, ["name", "asname"])
    return ast.alias(name=want_str(r["name"], path + ["name"]), asname=opt(r["asname"], path + ["asname"], want_str))


def type_param(v, path):
    tag, p = tagged(v, path, {"TypeVar": True, "ParamSepc": True, "TypeVarTuple": True})
    path = path + [tag]
    if tag == "TypeVar":
        r = record(p, path, ["name", "bound", "default_value"])
        fields = dict(name=want_str(r["name"], path + ["name"]), bound=opt(r["bound"], path + ["bound"], expr))
        default = opt(r["default_value"], path + ["default_value"], expr)
        cls = getattr(ast, "TypeVar", None)
    else:
        r = record(p, path, ["name", "default_value"])
        fields = dict(name=want_str(r["name"], path + ["name"]))
        default = opt(r["default_value"], path + ["default_value"], expr)
        cls = getattr(ast, "ParamSpec" if tag == "ParamSepc" else "TypeVarTuple", None)
    if cls is None:
        fail(path, f"type parameters need Python 3.12 (this is {sys.version.split()[0]})")
    if default is not None:
        if sys.version_info < (3, 13):
            fail(path, "type parameter defaults need Python 3.13")
        fields["default_value"] = default
    return cls(**fields)


def with_type_params(node, params):
    if params:
        node.type_params = params
    elif "type_params" in node._fields:
        node.type_params = []
    return node


STMT_TAGS = {"FunctionDef": True, "Assign": True, "AnnAssign": True, "ClassDef": True, "Assert": True,
             "Import": True, "ImportFrom": True, "ExprStmt": True, "Pass": False}


def stmt(v, path):
    tag, p = tagged(v, path, STMT_TAGS)
    path = path + [tag]
    if tag == "Pass":
        return ast.Pass()
    if tag == "FunctionDef":
        r = record(p, path, ["name", "args", "body", "decorator_list", "returns", "type_comment", "type_params"])
        node = ast.FunctionDef(name=want_ident(r["name"], path + ["name"]), args=arguments(r["args"], path + ["args"]),
                               body=each(r["body"], path + ["body"], stmt),
                               decorator_list=each(r["decorator_list"], path + ["decorator_list"], expr),
                               returns=opt(r["returns"], path + ["returns"], expr),
                               type_comment=opt(r["type_comment"], path + ["type_comment"], want_str))
        return with_type_params(node, each(r["type_params"], path + ["type_params"], type_param))
    if tag == "Assign":
        r = record(p, path, ["targets", "value", "type_comment"])
        return ast.Assign(targets=each(r["targets"], path + ["targets"], expr), value=expr(r["value"], path + ["value"]),
                          type_comment=opt(r["type_comment"], path + ["type_comment"], want_str))
    if tag == "AnnAssign":
        r = record(p, path, ["target", "annotation", "value", "simple"])
        return ast.AnnAssign(target=expr(r["target"], path + ["target"]),
                             annotation=expr(r["annotation"], path + ["annotation"]),
                             value=opt(r["value"], path + ["value"], expr),
                             simple=want_int(r["simple"], path + ["simple"]))
    if tag == "ClassDef":
        r = record(p, path, ["name", "bases", "keywords", "body", "decorator_list"])
        node = ast.ClassDef(name=want_ident(r["name"], path + ["name"]), bases=each(r["bases"], path + ["bases"], expr),
                            keywords=each(r["keywords"], path + ["keywords"], keyword),
                            body=each(r["body"], path + ["body"], stmt),
                            decorator_list=each(r["decorator_list"], path + ["decorator_list"], expr))
        return with_type_params(node, [])
    if tag == "Assert":
        r = record(p, path, ["test", "msg"])
        return ast.Assert(test=expr(r["test"], path + ["test"]), msg=opt(r["msg"], path + ["msg"], expr))
    if tag in ("Import", "ImportFrom"):
        r = record(p, path, ["names"])
        names = each(r["names"], path + ["names"], alias)
        if tag == "Import":
            return ast.Import(names=names)
        fail(path, "a from-import without a module is not Python")
    r = record(p, path, ["value"])
    return ast.Expr(value=expr(r["value"], path + ["value"]))


# ---------------------------------------------------------------------------
# Checking


class StoreTargets(ast.NodeTransformer):
    """Puts assignment targets into Store context, as the compiler requires."""

    def _store(self, node):
        if isinstance(node, (ast.Name, ast.Attribute, ast.Subscript)):
            node.ctx = ast.Store()
        elif isinstance(node, (ast.Tuple, ast.List)):
            node.ctx = ast.Store()
            for e in node.elts:
                self._store(e)

    def visit_Assign(self, node):
        self.generic_visit(node)
        for t in node.targets:
            self._store(t)
        return node

    def visit_AnnAssign(self, node):
        self.generic_visit(node)
        self._store(node.target)
        return node

    def visit_comprehension(self, node):
        self.generic_visit(node)
        self._store(node.target)
        return node


def check(text):
    doc = load(text)
    body = each(doc, [], stmt)
    module = ast.Module(body=body, type_ignores=[])
    ast.fix_missing_locations(module)
    tree = StoreTargets().visit(copy.deepcopy(module))
    ast.fix_missing_locations(tree)
    compile(tree, "<generated tree>", "exec")
    source = ast.unparse(module)
    compile(USER_IMPORTS + source + "\n", "<generated source>", "exec")
    return source


def main(argv):
    if len(argv) > 2:
        print("usage: pycheck.py [FILE]", file=sys.stderr)
        return 2
    try:
        if len(argv) == 2 and argv[1] != "-":
            with open(argv[1], encoding="utf-8") as f:
                text = f.read()
        else:
            text = sys.stdin.read()
        check(text)
    except (FormError, ValueError, TypeError, SyntaxError, RecursionError, OSError) as e:
        print(f"pycheck: {type(e).__name__}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
