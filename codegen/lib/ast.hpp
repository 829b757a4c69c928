// The Python syntax tree as the converters use it: everything of `Ast_types`
// plus the builders of the idioms the code generator emits (names, literals,
// tuples, lists, annotations, dataclasses, unions, defaultdicts, assertions,
// test functions and test-data tables).
//
// Every builder is pure.  The nodes they make follow fixed conventions: every
// Name, Tuple, List and Subscript has ctx Load, every Constant has no kind,
// every Tuple has empty dims, and nodes passed in are placed into the result
// as they are.  Failures are raised: `common::Invalid_argument` or
// `common::Failure` with the texts given below.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "codegen/lib/ast_types.hpp"

namespace orvanex::codegen::Ast {

using namespace orvanex::codegen::Ast_types;

// A keyword argument list: (keyword, value) pairs in order.
using kwargs = std::vector<std::pair<std::string, expr>>;

// ---- Names, literals, characters, tuples and lists ----

// "arg0", "arg1", ..., "arg<n-1>".  A negative n raises Invalid_argument.
std::vector<std::string> anonymous_arg_names(std::int64_t n);
// Load.
expr_context mk_ctx();
// 1, the `simple` flag the builders give every annotated assignment.
std::int64_t mk_ann_assign_simple_flat();
// Constant {value = Bool b; kind = None}.
expr mk_bool_expr(bool b);
// Constant {value = String s; kind = None}.
expr mk_string_expr(std::string s);
// Name {id; ctx = Load}.
expr mk_name_expr(std::string id);

// The byte spelled by exactly 8 booleans, the first one the most significant
// bit.  Another count raises "bools_to_char: list must contain exactly 8 booleans".
unsigned char bools_to_char(const std::vector<bool>& bits);
// The 8 bits of `c`, least significant first (the reverse of the order
// `bools_to_char` reads).
std::vector<bool> bools_of_char(unsigned char c);
// The one-character String constant spelled by a list of Bool constants.
// An element of another shape raises "bool_list_expr_to_string: expected bool
// constant" (checked over the whole list first); then a count other than 8
// raises as `bools_to_char`.
expr char_expr_of_bool_list_expr(const std::vector<expr>& bits);

// Tuple {elts; ctx = Load; dims = []}.
expr tuple_of_exprs(std::vector<expr> elts);
// tuple[a1, a2, ...]: a Subscript of Name "tuple" whose slice is always a Tuple,
// also for one annotation or none.
expr tuple_annot_of_annots(std::vector<expr> annots);
// List {elts = []; ctx = Load}.
expr empty_list_expr();
// List {elts; ctx = Load}.
expr list_of_exprs(std::vector<expr> elts);
// List {elts = head :: tail's elements; ctx = Load}.  A tail that is not a
// List raises "cons_list_expr: tail is not a list expr".
expr cons_list_expr(expr head, const expr& tail);
// The parameter list with no parameters at all.
arguments empty_arguments();
// `target = value` without an annotation; `target: a = value` (simple 1)
// with annotation a.
stmt mk_assign(expr target, std::optional<expr> annotation, expr value);

// ---- Type annotations, dataclasses and unions ----

// Reasoning-engine builtin type names and the Python names annotations use
// for them, in lookup order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> builtin_type_names = {{
    {"int", "int"},
    {"bool", "bool"},
    {"string", "str"},
    {"real", "float"},
}};

// A type description between the converters and the annotation builders.
struct type_expr;
// A bare type name, such as int or a type variable a.
struct TypeName {
  std::string name;
};
// A type name applied to arguments, such as list applied to int.
struct TypeApp {
  std::string name;
  std::vector<type_expr> args;
};
struct type_expr {
  std::variant<TypeName, TypeApp> v;
  type_expr(TypeName n) : v(std::move(n)) {}
  type_expr(TypeApp a) : v(std::move(a)) {}
};

// `te` with every name n replaced by f(n); arguments are mapped (first to
// last) before the name they are applied to.
type_expr map_type_expr(const type_expr& te, const std::function<std::string(const std::string&)>& f);

// Name n for a bare name; n[a] for one argument; n[a, b, ...] (a Tuple slice)
// for several.  An application to no argument, at any depth, raises
// Failure "Never: empty type arg exprs".
expr type_annot_of_type_expr(const type_expr& te);
// first[second][third]...  An empty list raises
// "type_annot_of_chained_generic_types: empty type name list".
expr type_annot_of_chained_generic_types(const std::vector<std::string>& names);
// Name name; name[p] for one parameter; name[p1, p2, ...] for several.
expr mk_generic_type_annot(const std::string& name, const std::vector<std::string>& params);
// @dataclass class name(Generic[params]): one bare annotated field per
// (field name, type) pair, or `pass` when there is none.
stmt mk_dataclass_def(const std::string& name, const std::vector<std::string>& params,
                      const std::vector<std::pair<std::string, type_expr>>& fields);
// name(args..., k1=v1, ...).
expr mk_dataclass_value(const std::string& name, std::vector<expr> args, const kwargs& kw);
// name = m1 | m2 | ... (nested to the left).  No member raises
// "def_union: empty union".
stmt mk_union_def(const std::string& name, std::vector<expr> members);

// ---- Defaultdicts, assertions, test functions and test data ----

// defaultdict[k, v] of two plain type names.
expr mk_defaultdict_type_annotation(const std::string& k, const std::string& v);
// defaultdict(lambda: default) or defaultdict(lambda: default, {k1: v1, ...}).
expr mk_defaultdict_value(expr default_value, const std::vector<std::pair<expr, expr>>& pairs);
// The same with the keys and the values in two lists of one length, taken
// over without copies.
expr mk_defaultdict_value(expr default_value, std::vector<expr> keys, std::vector<expr> values);
// assert a == b.
stmt mk_assert_eq(expr a, expr b);
// def name():
//     "doc"                               (when doc is given)
//     result[: T] = func(k1=v1, ...)
//     expected[: T] = expected
//     assert result == expected
stmt mk_test_function_def(const std::string& name, const std::string& func, const std::optional<std::string>& doc,
                          const kwargs& kw, const std::optional<expr>& annotation, expr expected);
// {"input_kwargs": {"k1": v1, ...}, "expected": expected}.
expr mk_test_data_dict_item(const kwargs& kw, expr expected);
// tests: dict[str, dict[str, Any]] = {"name1": entry1, ...}.  The three lists
// are paired by position; lists of different lengths raise Invalid_argument.
stmt mk_test_data_dict(const std::vector<std::string>& names, const std::vector<kwargs>& kwargs_lists,
                       const std::vector<expr>& expected);

}  // namespace orvanex::codegen::Ast
