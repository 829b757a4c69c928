/*
 * Builds Python syntax-tree nodes for generated code: names, literals, lists, type annotations,
 * dataclass and union definitions, defaultdict values, test functions and a table of test data.
 * Small helpers such as name_of, subscript_of, tuple_of_exprs and keywords_of combine into the
 * larger builders. Fixed names and keys are function-local statics, built on first use and copied
 * into each result. Every expression built here uses Load context. The recursive walks over
 * type_expr take a Depth_guard at each level, and bad input raises through invalid_arg or fail.
 */
#include "codegen/lib/ast.hpp"

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"

namespace orvanex::codegen::Ast {

using orvanekit::common::Depth_guard;
using orvanekit::common::fail;
using orvanekit::common::invalid_arg;

namespace {

// A bare name in Load context, the form every other builder uses for identifiers.
expr name_of(std::string id) { return Name{name_expr{std::move(id), expr_context::Load}}; }

// Fixed nodes, built once and shared by every result that holds them.
const expr& tuple_name() {
  // Initialised once, on the first call; callers copy the node into their own trees.
  static const expr e = name_of("tuple");
  return e;
}
const expr& dataclass_name() {
  static const expr e = name_of("dataclass");
  return e;
}
const expr& defaultdict_name() {
  static const expr e = name_of("defaultdict");
  return e;
}
const expr& result_name() {
  static const expr e = name_of("result");
  return e;
}
const expr& expected_name() {
  static const expr e = name_of("expected");
  return e;
}
const expr& tests_name() {
  static const expr e = name_of("tests");
  return e;
}
const expr& input_kwargs_key() {
  static const expr e = mk_string_expr("input_kwargs");
  return e;
}
const expr& expected_key() {
  static const expr e = mk_string_expr("expected");
  return e;
}
// dict[str, dict[str, Any]]
const expr& tests_annotation() {
  // Builds dict[str, dict[str, Any]] once: the outer dict's value type is the inner subscript.
  static const expr e = [] {
    expr inner = Subscript{subscript_expr{name_of("dict"), tuple_of_exprs({name_of("str"), name_of("Any")}),
                                          expr_context::Load}};
    return expr(Subscript{
        subscript_expr{name_of("dict"), tuple_of_exprs({name_of("str"), std::move(inner)}), expr_context::Load}});
  }();
  return e;
}

expr subscript_of(expr value, expr slice) {
  return Subscript{subscript_expr{std::move(value), std::move(slice), expr_context::Load}};
}

std::vector<keyword> keywords_of(const kwargs& kw) {
  std::vector<keyword> out;
  out.reserve(kw.size());
  // Keeps the order of `kw`, so keyword arguments come out in the same order as they are listed.
  for (const auto& [k, v] : kw) out.push_back(keyword{k, v});
  return out;
}

// A lambda with no parameters; it serves as the defaultdict factory below.
expr mk_no_arg_lambda(expr body) { return Lambda{lambda_expr{empty_arguments(), std::move(body)}}; }

// m1 | m2 | ... nested to the left.
expr mk_union(std::vector<expr> l) {
  // Left-nested: [a, b, c] becomes (a | b) | c.
  if (l.size() < 2) invalid_arg("mk_union: need at least 2 elements");
  expr acc = BinOp{bin_op{l[0], operator_::BitOr, l[1]}};
  for (std::size_t i = 2; i < l.size(); ++i) acc = BinOp{bin_op{std::move(acc), operator_::BitOr, l[i]}};
  return acc;
}

}  // namespace

// ---- Names, literals, characters, tuples and lists ----

std::vector<std::string> anonymous_arg_names(std::int64_t n) {
  // A negative count raises with the message "List.init"; n = 3 gives arg0, arg1, arg2.
  if (n < 0) invalid_arg("List.init");
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.push_back("arg" + std::to_string(i));
  return out;
}

expr_context mk_ctx() { return expr_context::Load; }

// The AnnAssign "simple" flag, set to 1, which Python's ast uses for a plain-name target.
std::int64_t mk_ann_assign_simple_flat() { return 1; }

expr mk_bool_expr(bool b) { return Constant{constant{Bool{b}, std::nullopt}}; }

expr mk_string_expr(std::string s) { return Constant{constant{String{std::move(s)}, std::nullopt}}; }

expr mk_name_expr(std::string id) { return name_of(std::move(id)); }

unsigned char bools_to_char(const std::vector<bool>& bits) {
  if (bits.size() != 8) invalid_arg("bools_to_char: list must contain exactly 8 booleans");
  unsigned value = 0;
  // Reads most significant bit first: [T,F,F,F,F,F,F,T] gives 128 + 1 = 129.
  for (bool b : bits) value = value * 2 + (b ? 1 : 0);
  return static_cast<unsigned char>(value);
}

std::vector<bool> bools_of_char(unsigned char c) {
  std::vector<bool> out(8);
  // Index i holds bit i, least significant first, which is the reverse of the order bools_to_char
  // reads. For example, 1 gives [T,F,F,F,F,F,F,F].
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = ((c >> i) & 1) != 0;
  return out;
}

expr char_expr_of_bool_list_expr(const std::vector<expr>& bits) {
  std::vector<bool> bools;
  bools.reserve(bits.size());
  for (const expr& e : bits) {
    const Constant* c = e.get_if<Constant>();
    const Bool* b = c != nullptr ? std::get_if<Bool>(&c->v.value) : nullptr;
    // Every element must be a Bool constant; bools_to_char then requires exactly 8 of them.
    if (b == nullptr) invalid_arg("bool_list_expr_to_string: expected bool constant");
    bools.push_back(b->v);
  }
  unsigned char ch = bools_to_char(bools);
  // The result is a one-character string holding that byte.
  return mk_string_expr(std::string(1, static_cast<char>(ch)));
}

expr tuple_of_exprs(std::vector<expr> elts) { return Tuple{tuple_expr{std::move(elts), expr_context::Load, {}}}; }

expr tuple_annot_of_annots(std::vector<expr> annots) {
  return subscript_of(tuple_name(), tuple_of_exprs(std::move(annots)));
}

expr empty_list_expr() {
  // Built once; each call returns a copy.
  static const expr e = List{list_expr{{}, expr_context::Load}};
  return e;
}

expr list_of_exprs(std::vector<expr> elts) { return List{list_expr{std::move(elts), expr_context::Load}}; }

expr cons_list_expr(expr head, const expr& tail) {
  const List* l = tail.get_if<List>();
  // The tail must already be a List node; its elements are copied after `head`.
  if (l == nullptr) invalid_arg("cons_list_expr: tail is not a list expr");
  std::vector<expr> elts;
  elts.reserve(l->v.elts.size() + 1);
  elts.push_back(std::move(head));
  elts.insert(elts.end(), l->v.elts.begin(), l->v.elts.end());
  return list_of_exprs(std::move(elts));
}

arguments empty_arguments() { return arguments{{}, {}, std::nullopt, {}, {}, std::nullopt, {}}; }

stmt mk_assign(expr target, std::optional<expr> annotation, expr value) {
  // With an annotation this makes `target: ann = value`; without one, a plain assignment to a
  // single target.
  if (annotation.has_value())
    return AnnAssign{
        ann_assign_stmt{std::move(target), std::move(*annotation), std::move(value), mk_ann_assign_simple_flat()}};
  return Assign{assign_stmt{{std::move(target)}, std::move(value), std::nullopt}};
}

// ---- Type annotations, dataclasses and unions ----

type_expr map_type_expr(const type_expr& te, const std::function<std::string(const std::string&)>& f) {
  // Taken at each level of the recursion, as in type_annot_of_type_expr.
  Depth_guard guard;
  // `f` renames every name, leaf names and constructor names alike.
  if (const auto* n = std::get_if<TypeName>(&te.v)) return TypeName{f(n->name)};
  const auto& app = std::get<TypeApp>(te.v);
  std::vector<type_expr> args;
  args.reserve(app.args.size());
  for (const auto& a : app.args) args.push_back(map_type_expr(a, f));
  return TypeApp{f(app.name), std::move(args)};
}

expr type_annot_of_type_expr(const type_expr& te) {
  Depth_guard guard;
  if (const auto* n = std::get_if<TypeName>(&te.v)) return name_of(n->name);
  const auto& app = std::get<TypeApp>(te.v);
  std::vector<expr> annots;
  annots.reserve(app.args.size());
  for (const auto& a : app.args) annots.push_back(type_annot_of_type_expr(a));
  // A TypeApp with no arguments raises, because a subscript needs at least one.
  if (annots.empty()) fail("Never: empty type arg exprs");
  // One argument is not wrapped in a tuple: list[int]. Two or more become a tuple slice: dict[str,
  // int].
  expr slice = annots.size() == 1 ? std::move(annots[0]) : tuple_of_exprs(std::move(annots));
  return subscript_of(name_of(app.name), std::move(slice));
}

expr type_annot_of_chained_generic_types(const std::vector<std::string>& names) {
  if (names.empty()) invalid_arg("type_annot_of_chained_generic_types: empty type name list");
  expr acc = name_of(names[0]);
  // ["a", "b", "c"] becomes a[b][c].
  for (std::size_t i = 1; i < names.size(); ++i) acc = subscript_of(std::move(acc), name_of(names[i]));
  return acc;
}

expr mk_generic_type_annot(const std::string& name, const std::vector<std::string>& params) {
  // No params gives Name; one gives Name[P]; more give Name[P1, P2].
  if (params.empty()) return name_of(name);
  if (params.size() == 1) return subscript_of(name_of(name), name_of(params[0]));
  std::vector<expr> elts;
  elts.reserve(params.size());
  for (const auto& p : params) elts.push_back(name_of(p));
  return subscript_of(name_of(name), tuple_of_exprs(std::move(elts)));
}

stmt mk_dataclass_def(const std::string& name, const std::vector<std::string>& params,
                      const std::vector<std::pair<std::string, type_expr>>& fields) {
  std::vector<stmt> body;
  // Reserves at least one slot, for the `pass` an empty class gets.
  body.reserve(fields.empty() ? 1 : fields.size());
  for (const auto& [field, ty] : fields)
    body.push_back(AnnAssign{
        ann_assign_stmt{name_of(field), type_annot_of_type_expr(ty), std::nullopt, mk_ann_assign_simple_flat()}});
  // A class body cannot be empty, so a dataclass with no fields gets `pass`.
  if (fields.empty()) body.push_back(Pass{});
  std::vector<expr> bases;
  // When there are type parameters, the class inherits Generic[T, ...].
  if (!params.empty()) bases.push_back(mk_generic_type_annot("Generic", params));
  // Decorated with @dataclass; the keyword list is empty.
  return ClassDef{class_def_stmt{name, std::move(bases), {}, std::move(body), {dataclass_name()}}};
}

expr mk_dataclass_value(const std::string& name, std::vector<expr> args, const kwargs& kw) {
  return Call{call_expr{name_of(name), std::move(args), keywords_of(kw)}};
}

stmt mk_union_def(const std::string& name, std::vector<expr> members) {
  if (members.empty()) invalid_arg("def_union: empty union");
  // A single member makes a plain alias, with no union.
  expr value = members.size() == 1 ? std::move(members[0]) : mk_union(std::move(members));
  return Assign{assign_stmt{{name_of(name)}, std::move(value), std::nullopt}};
}

// ---- Defaultdicts, assertions, test functions and test data ----

expr mk_defaultdict_type_annotation(const std::string& k, const std::string& v) {
  return subscript_of(defaultdict_name(), tuple_of_exprs({name_of(k), name_of(v)}));
}

expr mk_defaultdict_value(expr default_value, const std::vector<std::pair<expr, expr>>& pairs) {
  std::vector<expr> keys;
  std::vector<expr> values;
  keys.reserve(pairs.size());
  values.reserve(pairs.size());
  // Splits the pairs into parallel key and value lists, copying each, and then uses the overload
  // below.
  for (const auto& [k, v] : pairs) {
    keys.push_back(k);
    values.push_back(v);
  }
  return mk_defaultdict_value(std::move(default_value), std::move(keys), std::move(values));
}

expr mk_defaultdict_value(expr default_value, std::vector<expr> keys, std::vector<expr> values) {
  std::vector<expr> args;
  // The default value is wrapped in a lambda, e.g. defaultdict(lambda: 0, {k: v}).
  args.push_back(mk_no_arg_lambda(std::move(default_value)));
  // With no keys, no dict argument is passed, giving defaultdict(lambda: d).
  if (!keys.empty()) {
    dict_expr d;
    d.keys.assign(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end()));
    d.values = std::move(values);
    args.push_back(Dict{std::move(d)});
  }
  return Call{call_expr{defaultdict_name(), std::move(args), {}}};
}

stmt mk_assert_eq(expr a, expr b) {
  // Builds `assert a == b`, with no message.
  return Assert{Compare{std::move(a), {cmpop::Eq}, {std::move(b)}}, std::nullopt};
}

stmt mk_test_function_def(const std::string& name, const std::string& func, const std::optional<std::string>& doc,
                          const kwargs& kw, const std::optional<expr>& annotation, expr expected) {
  // The function under test is called with keyword arguments only.
  expr call = Call{call_expr{name_of(func), {}, keywords_of(kw)}};
  std::vector<stmt> body;
  body.reserve(4);
  // An optional docstring comes first in the body.
  if (doc.has_value()) body.push_back(ExprStmt{mk_string_expr(*doc)});
  // `result` and `expected` take the same annotation, so either both are annotated or neither is.
  body.push_back(mk_assign(result_name(), annotation, std::move(call)));
  body.push_back(mk_assign(expected_name(), annotation, std::move(expected)));
  body.push_back(mk_assert_eq(result_name(), expected_name()));
  return FunctionDef{function_def_stmt{name, empty_arguments(), std::move(body), {}, std::nullopt, std::nullopt, {}}};
}

expr mk_test_data_dict_item(const kwargs& kw, expr expected) {
  dict_expr inner;
  inner.keys.reserve(kw.size());
  inner.values.reserve(kw.size());
  for (const auto& [k, v] : kw) {
    inner.keys.emplace_back(mk_string_expr(k));
    inner.values.push_back(v);
  }
  // Each item has the form {"input_kwargs": {name: value, ...}, "expected": expected}.
  return Dict{dict_expr{{input_kwargs_key(), expected_key()}, {expr(Dict{std::move(inner)}), std::move(expected)}}};
}

stmt mk_test_data_dict(const std::vector<std::string>& names, const std::vector<kwargs>& kwargs_lists,
                       const std::vector<expr>& expected) {
  // A size mismatch between inputs and expectations raises "List.combine" before the names are
  // checked.
  if (kwargs_lists.size() != expected.size()) invalid_arg("List.combine");
  if (names.size() != kwargs_lists.size()) invalid_arg("mk_test_data_dict: as many test names as tests expected");
  dict_expr table;
  table.keys.reserve(names.size());
  table.values.reserve(names.size());
  // Values and keys are filled in separate passes; they pair up by index i.
  for (std::size_t i = 0; i < kwargs_lists.size(); ++i) table.values.push_back(mk_test_data_dict_item(kwargs_lists[i], expected[i]));
  for (const auto& n : names) table.keys.emplace_back(mk_string_expr(n));
  // Emits `tests: dict[str, dict[str, Any]] = {name: item, ...}`.
  return AnnAssign{
      ann_assign_stmt{tests_name(), tests_annotation(), expr(Dict{std::move(table)}), mk_ann_assign_simple_flat()}};
}

}  // namespace orvanex::codegen::Ast
