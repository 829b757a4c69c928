#!/usr/bin/env python3
"""A small, independent braxel writer used to produce test fixtures.

It is deliberately written apart from the C++ encoder: the fixtures it writes
are decoded by the C++ reader, and the C++ writer must produce the very same
bytes, so a fault shared by our own writer and reader cannot hide.

Only the standard library is used.  Two layers:

* ``Writer``: the format's primitives.  Immediates are small objects (``Int``,
  ``Str``, ``Ptr`` ...); the compound writers (``array``, ``dict``, ``tag``,
  ``cstor``) append a compound at the end of the buffer and hand back a ``Ptr``
  to it, to be used as an item of a parent.  ``finish`` writes the top value
  when needed and the entry-point trailer.
* ``build``: a convenience that writes a tree of plain Python values (see its
  docstring).
* ``record``, ``tuple_``, ``variant``, ``option``, ``list_``: the layouts of the
  generated codecs, with their order of writing.  Layouts of the API's own
  types are meant to be added as more functions of the same style
  (``write_<type>(w, value) -> Imm``), with their fixtures in ``FIXTURES``.
* ``to_base64``, ``artifact_json``, ``artifact_yaml``: input documents.

The command line writes the named fixtures of ``FIXTURES`` into a folder
(default: tests/fixtures/braxel next to this tool's tests folder).
"""

from __future__ import annotations

import base64
import json
import math
import os
import struct
import sys
from typing import Any, Callable, Dict as TDict, List, Optional, Sequence, Tuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fixture_cli import fixture_parser, fixtures_dir, run_fixtures  # noqa: E402

# ---------------------------------------------------------------------------
# Header kinds (high nibble of the first byte of every value).

K_SPECIAL = 0
K_INT = 1
K_NEG_INT = 2
K_FLOAT = 3
K_STRING = 4
K_BLOB = 5
K_ARRAY = 6
K_DICT = 7
K_TAG = 8
K_CSTOR0 = 10
K_CSTOR1 = 11
K_CSTORN = 12
K_REF = 14
K_POINTER = 15

U64_MAX = (1 << 64) - 1
I64_MIN = -(1 << 63)
I64_MAX = (1 << 63) - 1
MAX_TRAILER = 250


def uleb128(u: int) -> bytes:
    """Unsigned LEB128 of an integer in [0, 2^64), shortest form."""
    if not 0 <= u <= U64_MAX:
        raise ValueError(f"uleb128: {u} out of range")
    out = bytearray()
    while True:
        low = u & 0x7F
        u >>= 7
        if u:
            out.append(low | 0x80)
        else:
            out.append(low)
            return bytes(out)


def header(kind: int, n: int) -> bytes:
    """A header byte with its number: inline below 15, else 15 + varint of n - 15."""
    if n < 0:
        raise ValueError(f"header: negative number {n}")
    if n > I64_MAX:
        raise ValueError(f"header: number {n} too large")
    if n < 15:
        return bytes([(kind << 4) | n])
    return bytes([(kind << 4) | 15]) + uleb128(n - 15)


# ---------------------------------------------------------------------------
# Immediates: values complete in their own bytes, stored in place as items.


class Imm:
    """Base class of immediates.  ``encode(at)`` gives the bytes of the
    immediate when its first byte goes to absolute offset ``at``."""

    def encode(self, at: int) -> bytes:  # pragma: no cover - abstract
        raise NotImplementedError


class _Special(Imm):
    def __init__(self, code: int, name: str):
        self.code = code
        self.name = name

    def encode(self, at: int) -> bytes:
        return bytes([self.code])

    def __repr__(self) -> str:
        return self.name


FALSE = _Special(0x00, "FALSE")
TRUE = _Special(0x01, "TRUE")
NULL = _Special(0x02, "NULL")


def Bool(b: bool) -> Imm:
    return TRUE if b else FALSE


class Int(Imm):
    def __init__(self, v: int):
        if not I64_MIN <= v <= I64_MAX:
            raise ValueError(f"Int: {v} is not a 64-bit integer")
        self.v = v

    def encode(self, at: int) -> bytes:
        if self.v >= 0:
            return header(K_INT, self.v)
        return header(K_NEG_INT, -1 - self.v)

    def __repr__(self) -> str:
        return f"Int({self.v})"


class F64(Imm):
    def __init__(self, x: float):
        self.x = float(x)

    def encode(self, at: int) -> bytes:
        return bytes([0x31]) + struct.pack("<d", self.x)

    def __repr__(self) -> str:
        return f"F64({self.x!r})"


class F32(Imm):
    """A float written in 4 bytes (rounded to single precision)."""

    def __init__(self, x: float):
        self.x = float(x)

    def encode(self, at: int) -> bytes:
        return bytes([0x30]) + struct.pack("<f", self.x)

    def __repr__(self) -> str:
        return f"F32({self.x!r})"


class F64Bits(Imm):
    """A 64-bit float given by its bit pattern (for NaN payloads, -0.0 ...)."""

    def __init__(self, bits: int):
        self.bits = bits & U64_MAX

    def encode(self, at: int) -> bytes:
        return bytes([0x31]) + struct.pack("<Q", self.bits)


class F32Bits(Imm):
    """A 32-bit float given by its bit pattern."""

    def __init__(self, bits: int):
        self.bits = bits & 0xFFFFFFFF

    def encode(self, at: int) -> bytes:
        return bytes([0x30]) + struct.pack("<I", self.bits)


class Str(Imm):
    def __init__(self, s):
        self.b = s.encode("utf-8") if isinstance(s, str) else bytes(s)

    def encode(self, at: int) -> bytes:
        return header(K_STRING, len(self.b)) + self.b

    def __repr__(self) -> str:
        return f"Str({self.b!r})"


class Blob(Imm):
    def __init__(self, b: bytes):
        self.b = bytes(b)

    def encode(self, at: int) -> bytes:
        return header(K_BLOB, len(self.b)) + self.b

    def __repr__(self) -> str:
        return f"Blob({self.b!r})"


class Cstor0(Imm):
    def __init__(self, index: int):
        self.index = index

    def encode(self, at: int) -> bytes:
        return header(K_CSTOR0, self.index)

    def __repr__(self) -> str:
        return f"Cstor0({self.index})"


class _Backward(Imm):
    kind = -1

    def __init__(self, target: int):
        self.target = target

    def encode(self, at: int) -> bytes:
        if not self.target < at:
            raise ValueError(f"{type(self).__name__}: target {self.target} not before {at}")
        return header(self.kind, at - self.target - 1)

    def __repr__(self) -> str:
        return f"{type(self).__name__}({self.target})"


class Ref(_Backward):
    """A reference kept as data: the reader hands back the target offset."""

    kind = K_REF


class Ptr(_Backward):
    """A pointer: stands for the value at the target offset."""

    kind = K_POINTER


# ---------------------------------------------------------------------------
# The writer.


class Writer:
    def __init__(self) -> None:
        self.buf = bytearray()
        # Memo of values written through ``shared``: (namespace, key) -> Imm.
        self.memo: TDict[Tuple[str, object], Imm] = {}

    @property
    def pos(self) -> int:
        """Offset at which the next byte goes."""
        return len(self.buf)

    def put(self, imm: Imm) -> int:
        """Writes an immediate on its own at the end; returns its offset."""
        at = self.pos
        self.buf += imm.encode(at)
        return at

    def offset_of(self, imm: Imm) -> int:
        """An offset for a value: a pointer's target, else the offset at which
        the immediate is written now."""
        if isinstance(imm, Ptr):
            return imm.target
        return self.put(imm)

    def _items(self, items: Sequence[Imm]) -> None:
        for it in items:
            if not isinstance(it, Imm):
                raise TypeError(f"item {it!r} is not an immediate")
            self.put(it)

    def array(self, items: Sequence[Imm]) -> Ptr:
        items = list(items)
        at = self.pos
        self.buf += header(K_ARRAY, len(items))
        self._items(items)
        return Ptr(at)

    def dict(self, pairs: Sequence[Tuple[Imm, Imm]]) -> Ptr:
        pairs = list(pairs)
        at = self.pos
        self.buf += header(K_DICT, len(pairs))
        for k, v in pairs:
            self._items([k, v])
        return Ptr(at)

    def tag(self, n: int, item: Imm) -> Ptr:
        at = self.pos
        self.buf += header(K_TAG, n)
        self._items([item])
        return Ptr(at)

    def cstor(self, index: int, args: Sequence[Imm]) -> Imm:
        """A variant value: no argument is an immediate (nothing written), one
        argument kind 11, more kind 12 with an explicit count."""
        args = list(args)
        if not args:
            return Cstor0(index)
        at = self.pos
        if len(args) == 1:
            self.buf += header(K_CSTOR1, index)
        else:
            self.buf += header(K_CSTORN, index) + uleb128(len(args))
        self._items(args)
        return Ptr(at)

    def cstor_n(self, index: int, args: Sequence[Imm]) -> Ptr:
        """Kind 12 whatever the count (readers accept counts 0 and 1 too)."""
        args = list(args)
        at = self.pos
        self.buf += header(K_CSTORN, index) + uleb128(len(args))
        self._items(args)
        return Ptr(at)

    def shared(self, namespace: str, key: object, make: Callable[[], Imm],
               max_string_size: int = 20) -> Imm:
        """Writes a value once per writer: later uses get the first immediate.
        A string or blob longer than ``max_string_size`` is written on its own
        and pointed to.  ``namespace`` keeps different value types apart."""
        mk = (namespace, key)
        if mk in self.memo:
            return self.memo[mk]
        v = make()
        if isinstance(v, (Str, Blob)) and len(v.b) > max_string_size:
            v = Ptr(self.put(v))
        self.memo[mk] = v
        return v

    def finish(self, top: Imm) -> bytes:
        """Writes the top value if it is not already in the buffer, then the
        entry-point trailer (adding pointers while the distance exceeds 250)."""
        if isinstance(top, Ptr):
            t = top.target
        else:
            t = self.put(top)
        if not t < self.pos:
            raise ValueError("finish: top value not in the buffer")
        while True:
            d = self.pos - t - 1
            if d <= MAX_TRAILER:
                self.buf.append(d)
                return bytes(self.buf)
            t = self.put(Ptr(t))


# ---------------------------------------------------------------------------
# Trees of plain values.


class Dict:
    """A braxel dict, given as an ordered list of (key, value) pairs."""

    def __init__(self, pairs):
        self.pairs = list(pairs)


class Tag:
    def __init__(self, n: int, value):
        self.n = n
        self.value = value


class Cstor:
    """A constructor with index and argument values (any count)."""

    def __init__(self, index: int, *args):
        self.index = index
        self.args = list(args)


class Raw:
    """An immediate given as it is."""

    def __init__(self, imm: Imm):
        self.imm = imm


def build(w: Writer, v) -> Imm:
    """Writes a tree of plain values, children first and in order, and returns
    the immediate that stands for it:

    None -> null; bool -> true/false; int -> integer; float -> 64-bit float;
    F32/F64/... immediates and Raw(imm) as they are; str -> string (UTF-8);
    bytes -> blob; list or tuple -> array; Dict -> dict; Tag -> tag;
    Cstor -> constructor.
    """
    if isinstance(v, Raw):
        return v.imm
    if isinstance(v, Imm):
        return v
    if v is None:
        return NULL
    if isinstance(v, bool):
        return Bool(v)
    if isinstance(v, int):
        return Int(v)
    if isinstance(v, float):
        return F64(v)
    if isinstance(v, str):
        return Str(v)
    if isinstance(v, (bytes, bytearray)):
        return Blob(bytes(v))
    if isinstance(v, (list, tuple)):
        return w.array([build(w, x) for x in v])
    if isinstance(v, Dict):
        pairs = []
        for k, x in v.pairs:
            kk = build(w, k)
            pairs.append((kk, build(w, x)))
        return w.dict(pairs)
    if isinstance(v, Tag):
        return w.tag(v.n, build(w, v.value))
    if isinstance(v, Cstor):
        return w.cstor(v.index, [build(w, x) for x in v.args])
    raise TypeError(f"build: cannot write {v!r}")


def build_json(w: Writer, j, shared: bool = False) -> Imm:
    """Writes a tree given in JSON form, children first and in order:
    ["null"], ["bool", b], ["int", n], ["f64", "<16 hex digits of the bits>"],
    ["f32", "<8 hex digits>"], ["str", "<hex>"], ["blob", "<hex>"],
    ["arr", [items]], ["dict", [key, value, key, value ...]], ["tag", n, item],
    ["cstor", index, [args]].  With ``shared``, every node goes through the
    writer's memo (repeated subtrees written once, long strings hoisted)."""

    def go(x):
        return build_json(w, x, shared)

    def make() -> Imm:
        kind = j[0]
        if kind == "null":
            return NULL
        if kind == "bool":
            return Bool(bool(j[1]))
        if kind == "int":
            return Int(int(j[1]))
        if kind == "f64":
            return F64Bits(int(j[1], 16))
        if kind == "f32":
            return F32Bits(int(j[1], 16))
        if kind == "str":
            return Str(bytes.fromhex(j[1]))
        if kind == "blob":
            return Blob(bytes.fromhex(j[1]))
        if kind == "arr":
            return w.array([go(x) for x in j[1]])
        if kind == "dict":
            items = [go(x) for x in j[1]]
            return w.dict(list(zip(items[0::2], items[1::2])))
        if kind == "tag":
            return w.tag(int(j[1]), go(j[2]))
        if kind == "cstor":
            return w.cstor(int(j[1]), [go(x) for x in j[2]])
        raise ValueError(f"build_json: unknown node {kind!r}")

    if shared:
        return w.shared("json-tree", json.dumps(j, separators=(",", ":")), make)
    return make()


def encode(v) -> bytes:
    """A whole buffer for a tree of plain values."""
    w = Writer()
    return w.finish(build(w, v))


# ---------------------------------------------------------------------------
# Layouts of the generated codecs.  Components are given as callables that
# write them and return their immediates, so that the order of writing can
# follow the rules: the fields of a record, the arguments of a constructor and
# the components of a tuple are written from the last to the first (the
# compounds of later fields land earlier in the buffer), then the parent holds
# them in declaration order; list elements are written in order.

Make = Callable[[], Imm]


def _last_to_first(makes: Sequence[Make]) -> List[Imm]:
    imms: List[Optional[Imm]] = [None] * len(makes)
    for i in reversed(range(len(makes))):
        imms[i] = makes[i]()
    return imms  # type: ignore[return-value]


def record(w: Writer, fields: Sequence[Make]) -> Ptr:
    """A record: the array of its fields in declaration order."""
    return w.array(_last_to_first(fields))


def tuple_(w: Writer, components: Sequence[Make]) -> Ptr:
    return w.array(_last_to_first(components))


def variant(w: Writer, index: int, args: Sequence[Make] = ()) -> Imm:
    """A constructor by its index among all constructors of its type."""
    return w.cstor(index, _last_to_first(args))


def option(w: Writer, make: Optional[Make]) -> Imm:
    """None is null; Some v is the one-item array of v."""
    if make is None:
        return NULL
    return w.array([make()])


def list_(w: Writer, items: Sequence[Make]) -> Ptr:
    """A list: its elements written in order, then the array of them."""
    return w.array([m() for m in items])


def opt(w: Writer, v, write: Callable[[Writer, Any], Imm]) -> Imm:
    """``option`` of a value: None, or ``write(w, v)``."""
    return option(w, None if v is None else (lambda: write(w, v)))


def lst(w: Writer, xs, write: Callable[[Writer, Any], Imm]) -> Ptr:
    """``list_`` of values, each written by ``write(w, x)``."""
    return list_(w, [lambda x=x: write(w, x) for x in xs])


def result_ok(w: Writer, v: Imm) -> Imm:
    return w.cstor(0, [v])


def result_error(w: Writer, e: Imm) -> Imm:
    return w.cstor(1, [e])


def whole(write: Callable[[Writer, Any], Imm], value) -> bytes:
    """The whole buffer of one value: ``write(w, value)`` into a fresh writer,
    finished with it as the top value."""
    w = Writer()
    return w.finish(write(w, value))


def fixture_of(write: Callable[[Writer, Any], Imm], value) -> Callable[[], bytes]:
    """A fixture of a ``FIXTURES`` table: the buffer ``whole(write, value)``."""
    return lambda: whole(write, value)


def artifact_yaml(kind: str, data: bytes, api_version: str) -> str:
    """The same document in YAML."""
    return f"kind: {kind}\ndata: {to_base64(data)}\napi_version: {api_version}\n"


def to_base64(data: bytes) -> str:
    """Standard Base64 with padding, as the artifact documents carry it."""
    return base64.b64encode(data).decode("ascii")


def artifact_json(kind: str, data: bytes, api_version: str) -> str:
    """An input document holding an artifact of the given kind."""
    return json.dumps({"kind": kind, "data": to_base64(data), "api_version": api_version})


# ---------------------------------------------------------------------------
# Named fixtures.  Each function returns the bytes of one whole buffer.


def fx_integers() -> bytes:
    return encode([0, 14, 15, 16, 300, I64_MAX, -1, -15, -16, -17, I64_MIN])


def fx_specials() -> bytes:
    return encode([False, True, None])


def fx_floats() -> bytes:
    return encode([1.5, F32(1.5), -0.0, math.inf, -math.inf, F64Bits(0x7FF8000000000000),
                   1e300, 5e-324, F32(-0.25), F32(3.0e38)])


def fx_strings() -> bytes:
    return encode(["", "hi", "x" * 14, "y" * 15, "z" * 20, "w" * 300,
                   "caf\u00e9 \u2603", b"", b"\x01\x02\x03", bytes(range(256))])


def fx_array_simple() -> bytes:
    # The array of the integer 5 and the two-byte string "hi".
    return encode([5, "hi"])


def fx_record_nested() -> bytes:
    # A record ("x", [1; 2]): the inner list is written first.
    w = Writer()
    inner = w.array([Int(1), Int(2)])
    return w.finish(w.array([Str("x"), inner]))


def fx_dict() -> bytes:
    return encode(Dict([("a", 1), ("b", False)]))


def fx_tag() -> bytes:
    return encode(Tag(3, "x"))


def fx_cstors() -> bytes:
    return encode([Cstor(2), Cstor(1, 7), Cstor(0, True, None), Cstor(20, 1, 2),
                   Cstor(15), Cstor(300, "a"), Cstor(3, [1, [2, [3]]], Dict([]))])


def fx_top_int() -> bytes:
    return encode(5)


def fx_top_string() -> bytes:
    return encode("top")


def fx_trailer_250() -> bytes:
    return encode([bytes([0xAB]) * 247])


def fx_trailer_251() -> bytes:
    return encode([bytes([0xCD]) * 248])


def fx_result_ok() -> bytes:
    w = Writer()
    return w.finish(result_ok(w, Int(7)))


def fx_result_error() -> bytes:
    w = Writer()
    return w.finish(result_error(w, Str("e")))


def fx_result_ok_compound() -> bytes:
    w = Writer()
    return w.finish(result_ok(w, w.array([Int(1)])))


def fx_sharing_record() -> bytes:
    # One record [1] used twice through a sharing writer.
    w = Writer()
    rec = lambda: w.shared("rec", (1,), lambda: w.array([Int(1)]))
    a = rec()
    b = rec()
    return w.finish(w.array([a, b]))


def _shared_strings(n: int) -> bytes:
    w = Writer()
    s = "s" * n
    a = w.shared("str", s, lambda: Str(s))
    b = w.shared("str", s, lambda: Str(s))
    return w.finish(w.array([a, b]))


def fx_sharing_string21() -> bytes:
    return _shared_strings(21)


def fx_sharing_string20() -> bytes:
    return _shared_strings(20)


def fx_refs() -> bytes:
    # A ref kept as data next to a pointer to the same compound, and a ref to
    # a string written on its own.
    w = Writer()
    target = w.array([Int(1), Int(2)])
    s_at = w.put(Str("alone"))
    return w.finish(w.array([Ref(target.target), target, Ref(s_at), Int(3)]))


def fx_pointer_chain() -> bytes:
    # The top offset names a pointer to a pointer to a dict.
    w = Writer()
    d = w.dict([(Str("k"), Str("v"))])
    p1 = w.put(Ptr(d.target))
    p2 = w.put(Ptr(p1))
    return w.finish(Ptr(p2))


def fx_mixed_tree() -> bytes:
    # A larger tree: long arrays (large counts and deltas), deep nesting,
    # every kind of item.
    deep = "bottom"
    for i in range(40):
        deep = Cstor(i % 3, deep) if i % 2 else [i, deep]
    long_list = [(i * 7919) % 100003 - 50000 for i in range(1000)]
    tree = Dict([
        ("numbers", long_list),
        ("deep", deep),
        ("tags", [Tag(i, [i, str(i)]) for i in range(20)]),
        ("variants", [Cstor(i, *range(i % 4)) for i in range(40)]),
        ("floats", [F32(0.5), 2.25, -1e-10]),
        ("blobs", [bytes(range(i)) for i in range(0, 40, 7)]),
        ("nested_dict", Dict([(str(i), Dict([(i, None)])) for i in range(18)])),
        ("flags", [True, False, None]),
    ])
    return encode(tree)


FIXTURES: TDict[str, Callable[[], bytes]] = {
    "integers": fx_integers,
    "specials": fx_specials,
    "floats": fx_floats,
    "strings": fx_strings,
    "array_simple": fx_array_simple,
    "record_nested": fx_record_nested,
    "dict": fx_dict,
    "tag": fx_tag,
    "cstors": fx_cstors,
    "top_int": fx_top_int,
    "top_string": fx_top_string,
    "trailer_250": fx_trailer_250,
    "trailer_251": fx_trailer_251,
    "result_ok": fx_result_ok,
    "result_error": fx_result_error,
    "result_ok_compound": fx_result_ok_compound,
    "sharing_record": fx_sharing_record,
    "sharing_string21": fx_sharing_string21,
    "sharing_string20": fx_sharing_string20,
    "refs": fx_refs,
    "pointer_chain": fx_pointer_chain,
    "mixed_tree": fx_mixed_tree,
}


# Byte examples every writer of the format must reproduce: (name, bytes, hex).
def _examples():
    w = Writer()
    imm_cases = [(Int(v), h) for v, h in [
        (0, "10"), (14, "1e"), (15, "1f 00"), (16, "1f 01"), (300, "1f 9d 02"),
        (I64_MAX, "1f f0 ff ff ff ff ff ff ff 7f"), (-1, "20"), (-15, "2e"), (-16, "2f 00"),
        (-17, "2f 01"), (I64_MIN, "2f f0 ff ff ff ff ff ff ff 7f")]]
    imm_cases += [(FALSE, "00"), (TRUE, "01"), (NULL, "02"),
                  (F64(1.5), "31 00 00 00 00 00 00 f8 3f"), (F32(1.5), "30 00 00 c0 3f"),
                  (Str(""), "40"), (Str("a" * 20), "4f 05" + " 61" * 20),
                  (Blob(b"\x01\x02\x03"), "53 01 02 03"), (Cstor0(2), "a2")]
    for imm, h in imm_cases:
        yield repr(imm), imm.encode(0), h
    w = Writer()
    w.cstor(1, [Int(7)])
    w.cstor(0, [TRUE, NULL])
    yield "cstors", bytes(w.buf), "b1 17 c0 02 01 02"
    w = Writer()
    w.cstor(20, [Int(1), Int(2)])
    yield "cstor 20", bytes(w.buf), "cf 05 02 11 12"
    w = Writer()
    p = w.put(Str("hi"))
    w.put(Ptr(p))
    yield "pointer", bytes(w.buf), "42 68 69 f2"
    w = Writer()
    w.buf += bytes(100)
    yield "long pointer", Ptr(40).encode(100), "ff 2c"
    for name, h in [
        ("array_simple", "62 15 42 68 69 04"), ("record_nested", "62 11 12 62 41 78 f5 03"),
        ("dict", "72 41 61 11 41 62 00 06"), ("tag", "83 41 78 02"), ("top_int", "15 00"),
        ("result_ok", "b0 17 01"), ("result_error", "b1 41 65 02"),
        ("sharing_record", "61 11 62 f2 f3 02"),
        ("sharing_string21", "4f 06" + " 73" * 21 + " 62 ff 08 ff 0a 04"),
        ("sharing_string20", "62" + (" 4f 05" + " 73" * 20) * 2 + " 2c")]:
        yield name, FIXTURES[name](), h
    w = Writer()
    top = record(w, [lambda: Str("x"), lambda: list_(w, [lambda: Int(1), lambda: Int(2)])])
    yield "record layout", w.finish(top), "62 11 12 62 41 78 f5 03"
    w = Writer()
    top = variant(w, 4, [lambda: w.array([Int(1)]), lambda: option(w, lambda: Int(2)), lambda: option(w, None)])
    yield "variant layout", w.finish(top), "61 12 61 11 c4 03 f3 f6 02 04"
    yield "base64", to_base64(bytes.fromhex("b0 17 01")).encode(), "73 42 63 42"
    d = FIXTURES["result_ok_compound"]()
    yield "result_ok_compound", d[:4], "61 11 b0 f2"
    d = FIXTURES["trailer_250"]()
    yield "trailer_250", d[:4] + d[-1:] + bytes([len(d)]), "61 5f e8 01 fa fc"
    d = FIXTURES["trailer_251"]()
    yield "trailer_251", d[:4] + d[-4:] + len(d).to_bytes(2, "little"), "61 5f e9 01 ff ec 01 02 00 01"


def main(argv: Optional[List[str]] = None) -> int:
    ap = fixture_parser("Write braxel test fixtures.", fixtures_dir("braxel"), _examples)
    ap.add_argument("--base64", action="store_true",
                    help="print the Base64 of each fixture instead of writing files")
    ap.add_argument("--json-trees", action="store_true",
                    help="read lines {\"shared\": bool, \"tree\": ...} from standard input and print "
                         "the hex of each whole buffer (see build_json)")
    args = ap.parse_args(argv)
    if args.json_trees and not args.selftest:
        for line in sys.stdin:
            if not line.strip():
                continue
            req = json.loads(line)
            w = Writer()
            print(w.finish(build_json(w, req["tree"], bool(req.get("shared")))).hex())
        return 0
    return run_fixtures(args, FIXTURES, _examples, show=to_base64 if args.base64 else None)


if __name__ == "__main__":
    sys.exit(main())
