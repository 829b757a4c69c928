#include "codegen/lib/ast_types.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/eq.hpp"
#include "kit/derive/json.hpp"
#include "kit/derive/ops.hpp"
#include "kit/derive/print.hpp"

namespace orvanex::codegen::Ast_types {

namespace J = orvanekit::json;
using orvanekit::common::Depth_guard;

// ===========================================================================
// Iterative node deletion

namespace detail {
namespace {
struct Pending {
  void* p;
  void (*del)(void*);
};
// The work list of the deletion running on this thread, if any.  A plain
// pointer, so it stays usable while thread-local and static objects are torn
// down at exit.
thread_local std::vector<Pending>* current_deletion = nullptr;
}  // namespace

void deferred_delete_run(void* p, void (*del)(void*)) noexcept {
  if (current_deletion != nullptr) {
    try {
      current_deletion->push_back({p, del});
      return;
    } catch (...) {
      // No memory left to queue it (this may run while an allocation failure
      // unwinds): delete it right here instead.
    }
    del(p);
    return;
  }
  std::vector<Pending> work;
  current_deletion = &work;
  del(p);
  while (!work.empty()) {
    Pending next = work.back();
    work.pop_back();
    next.del(next.p);
  }
  current_deletion = nullptr;
}
}  // namespace detail

// ===========================================================================
// Node budget

thread_local Node_budget* Node_budget::current_ = nullptr;

Node_budget::Node_budget(std::int64_t limit, std::int64_t input_bytes)
    : limit_(limit < 0 ? 0 : limit), left_(limit_), input_bytes_(input_bytes), outer_(current_) {
  current_ = this;
}

Node_budget::~Node_budget() { current_ = outer_; }

std::int64_t Node_budget::limit_for_input(std::int64_t bytes) {
  constexpr std::int64_t base = std::int64_t{1} << 23;
  constexpr std::int64_t per_byte = 32;
  if (bytes < 0) bytes = 0;
  if (bytes > (INT64_MAX - base) / per_byte) return INT64_MAX;
  return base + per_byte * bytes;
}

void Node_budget::exceeded() {
  const std::int64_t limit = limit_;
  // Stop counting, so that the failure can be reported and unwound freely.
  left_ = INT64_MAX;
  limit_ = INT64_MAX;
  throw orvanekit::common::Failure("Output too large: more than " + std::to_string(limit) +
                                   " syntax-tree nodes for " + std::to_string(input_bytes_) + " bytes of input");
}

// ===========================================================================
// Names

namespace {

constexpr std::array<const char*, 2> bool_op_names = {"And", "Or"};
constexpr std::array<const char*, 13> operator_names = {"Add",    "Sub",    "Mult",  "MatMult", "Div",
                                                        "Mod",    "Pow",    "LShift", "RShift", "BitOr",
                                                        "BitXor", "BitAnd", "FloorDiv"};
constexpr std::array<const char*, 4> unary_op_names = {"Invert", "Not", "UAdd", "USub"};
constexpr std::array<const char*, 10> cmpop_names = {"Eq", "NotEq", "Lt", "LtE", "Gt",
                                                     "GtE", "Is", "IsNot", "In", "NotIn"};
constexpr std::array<const char*, 3> expr_context_names = {"Load", "Store", "Del"};
constexpr std::array<const char*, 7> ast_names = {"Keyword", "Expr", "Module", "Arguments",
                                                  "Arg", "TypeParam", "Alias"};
constexpr std::array<const char*, 16> expr_names = {"Constant", "BoolOp",    "BinOp", "UnaryOp", "IfExp", "Set",
                                                    "ListComp", "List",      "Tuple", "Name",    "Attribute",
                                                    "Subscript", "Call",     "Lambda", "Dict",   "Compare"};
constexpr std::array<const char*, 6> constant_value_names = {"Unit", "String", "Bytes", "Bool", "Int", "Float"};
constexpr std::array<const char*, 9> stmt_names = {"FunctionDef", "Assign",   "AnnAssign", "ClassDef", "Assert",
                                                   "Import",      "ImportFrom", "ExprStmt", "Pass"};
constexpr std::array<const char*, 3> type_param_names = {"TypeVar", "ParamSepc", "TypeVarTuple"};

template <class E>
constexpr std::size_t idx(E e) {
  return static_cast<std::size_t>(e);
}

}  // namespace

// ===========================================================================
// Descriptions
//
// Every record and variant of the tree, described once; equality and the
// JSON form follow from these by the rules of kit/derive.

namespace D = orvanekit::derive;
using D::Tag;

constexpr std::string_view kUnit = "Orvanex_codegen__Ast_types";
// Constructor names and a record's first label print as "Ast_types.Name".
constexpr D::Info qinfo(std::string_view name) { return D::info(kUnit, name).qualified_names(); }

constexpr auto describe(Tag<location>) {
  return D::record(qinfo("location"), D::field("lineno", &location::lineno),
                   D::field("col_offset", &location::col_offset), D::field("end_lineno", &location::end_lineno),
                   D::field("end_col_offset", &location::end_col_offset));
}

constexpr auto describe(Tag<alias>) {
  return D::record(qinfo("alias"), D::field("name", &alias::name), D::field("asname", &alias::asname));
}
constexpr auto describe(Tag<module_ast>) {
  return D::record(qinfo("module_ast"), D::field("body", &module_ast::body));
}
constexpr auto describe(Tag<keyword>) {
  return D::record(qinfo("keyword"), D::field("arg", &keyword::arg), D::field("value", &keyword::value));
}
constexpr auto describe(Tag<constant_value>) {
  return D::variant(qinfo("constant_value"), D::constant<Unit>("Unit"), D::args<String>("String", &String::v),
                    D::args<Bytes>("Bytes", &Bytes::v), D::args<Bool>("Bool", &Bool::v), D::args<Int>("Int", &Int::v),
                    D::args<Float>("Float", &Float::v));
}
constexpr auto describe(Tag<constant>) {
  return D::record(qinfo("constant"), D::field("value", &constant::value), D::field("kind", &constant::kind));
}
constexpr auto describe(Tag<bin_op>) {
  return D::record(qinfo("bin_op"), D::field("left", &bin_op::left), D::field("op", &bin_op::op),
                   D::field("right", &bin_op::right));
}
constexpr auto describe(Tag<comprehension>) {
  return D::record(qinfo("comprehension"), D::field("target", &comprehension::target),
                   D::field("iter", &comprehension::iter), D::field("ifs", &comprehension::ifs),
                   D::field("is_async", &comprehension::is_async));
}
constexpr auto describe(Tag<list_comp>) {
  return D::record(qinfo("list_comp"), D::field("elt", &list_comp::elt),
                   D::field("generators", &list_comp::generators));
}
constexpr auto describe(Tag<list_expr>) {
  return D::record(qinfo("list_expr"), D::field("elts", &list_expr::elts), D::field("ctx", &list_expr::ctx));
}
constexpr auto describe(Tag<tuple_expr>) {
  return D::record(qinfo("tuple_expr"), D::field("elts", &tuple_expr::elts), D::field("ctx", &tuple_expr::ctx),
                   D::field("dims", &tuple_expr::dims));
}
constexpr auto describe(Tag<name_expr>) {
  return D::record(qinfo("name_expr"), D::field("id", &name_expr::id), D::field("ctx", &name_expr::ctx));
}
constexpr auto describe(Tag<attribute_expr>) {
  return D::record(qinfo("attribute_expr"), D::field("value", &attribute_expr::value),
                   D::field("attr", &attribute_expr::attr), D::field("ctx", &attribute_expr::ctx));
}
constexpr auto describe(Tag<subscript_expr>) {
  return D::record(qinfo("subscript_expr"), D::field("value", &subscript_expr::value),
                   D::field("slice", &subscript_expr::slice), D::field("ctx", &subscript_expr::ctx));
}
constexpr auto describe(Tag<call_expr>) {
  return D::record(qinfo("call_expr"), D::field("func", &call_expr::func), D::field("args", &call_expr::args),
                   D::field("keywords", &call_expr::keywords));
}
constexpr auto describe(Tag<arg>) {
  using A = Ast_types::arg;
  return D::record(qinfo("arg"), D::field("arg", &A::arg), D::field("annotation", &A::annotation),
                   D::field("type_comment", &A::type_comment));
}
constexpr auto describe(Tag<arguments>) {
  return D::record(qinfo("arguments"), D::field("posonlyargs", &arguments::posonlyargs),
                   D::field("args", &arguments::args), D::field("vararg", &arguments::vararg),
                   D::field("kwonlyargs", &arguments::kwonlyargs), D::field("kw_defaults", &arguments::kw_defaults),
                   D::field("kwarg", &arguments::kwarg), D::field("defaults", &arguments::defaults));
}
constexpr auto describe(Tag<lambda_expr>) {
  return D::record(qinfo("lambda_expr"), D::field("args", &lambda_expr::args),
                   D::field("body", &lambda_expr::body));
}
constexpr auto describe(Tag<dict_expr>) {
  return D::record(qinfo("dict_expr"), D::field("keys", &dict_expr::keys),
                   D::field("values", &dict_expr::values));
}
constexpr auto describe(Tag<expr_node::variant>) {
  return D::variant(
      qinfo("expr"), D::args<Constant>("Constant", &Constant::v), D::args<BoolOp>("BoolOp", &BoolOp::v),
      D::args<BinOp>("BinOp", &BinOp::v), D::args<UnaryOp>("UnaryOp", &UnaryOp::v),
      D::args<IfExp>("IfExp", &IfExp::v0, &IfExp::v1, &IfExp::v2), D::args<Set>("Set", &Set::v),
      D::args<ListComp>("ListComp", &ListComp::v), D::args<List>("List", &List::v), D::args<Tuple>("Tuple", &Tuple::v),
      D::args<Name>("Name", &Name::v), D::args<Attribute>("Attribute", &Attribute::v),
      D::args<Subscript>("Subscript", &Subscript::v), D::args<Call>("Call", &Call::v),
      D::args<Lambda>("Lambda", &Lambda::v), D::args<Dict>("Dict", &Dict::v),
      D::inline_record<Compare>("Compare", D::field("left", &Compare::left), D::field("ops", &Compare::ops),
                                D::field("comparators", &Compare::comparators)));
}
constexpr auto describe(Tag<type_var>) {
  return D::record(qinfo("type_var"), D::field("name", &type_var::name), D::field("bound", &type_var::bound),
                   D::field("default_value", &type_var::default_value));
}
constexpr auto describe(Tag<type_param>) {
  return D::variant(qinfo("type_param"), D::args<TypeVar>("TypeVar", &TypeVar::v),
                    D::inline_record<ParamSepc>("ParamSepc", D::field("name", &ParamSepc::name),
                                                D::field("default_value", &ParamSepc::default_value)),
                    D::inline_record<TypeVarTuple>("TypeVarTuple", D::field("name", &TypeVarTuple::name),
                                                   D::field("default_value", &TypeVarTuple::default_value)));
}
constexpr auto describe(Tag<function_def_stmt>) {
  using F = function_def_stmt;
  return D::record(qinfo("function_def_stmt"), D::field("name", &F::name), D::field("args", &F::args),
                   D::field("body", &F::body), D::field("decorator_list", &F::decorator_list),
                   D::field("returns", &F::returns), D::field("type_comment", &F::type_comment),
                   D::field("type_params", &F::type_params));
}
constexpr auto describe(Tag<assign_stmt>) {
  return D::record(qinfo("assign_stmt"), D::field("targets", &assign_stmt::targets),
                   D::field("value", &assign_stmt::value), D::field("type_comment", &assign_stmt::type_comment));
}
constexpr auto describe(Tag<ann_assign_stmt>) {
  return D::record(qinfo("ann_assign_stmt"), D::field("target", &ann_assign_stmt::target),
                   D::field("annotation", &ann_assign_stmt::annotation), D::field("value", &ann_assign_stmt::value),
                   D::field("simple", &ann_assign_stmt::simple));
}
constexpr auto describe(Tag<class_def_stmt>) {
  return D::record(qinfo("class_def_stmt"), D::field("name", &class_def_stmt::name),
                   D::field("bases", &class_def_stmt::bases), D::field("keywords", &class_def_stmt::keywords),
                   D::field("body", &class_def_stmt::body),
                   D::field("decorator_list", &class_def_stmt::decorator_list));
}
constexpr auto describe(Tag<stmt_node::variant>) {
  return D::variant(
      qinfo("stmt"), D::args<FunctionDef>("FunctionDef", &FunctionDef::v),
      D::args<Assign>("Assign", &Assign::v), D::args<AnnAssign>("AnnAssign", &AnnAssign::v),
      D::args<ClassDef>("ClassDef", &ClassDef::v),
      D::inline_record<Assert>("Assert", D::field("test", &Assert::test), D::field("msg", &Assert::msg)),
      D::inline_record<Import>("Import", D::field("names", &Import::names)),
      D::inline_record<ImportFrom>("ImportFrom", D::field("names", &ImportFrom::names)),
      D::inline_record<ExprStmt>("ExprStmt", D::field("value", &ExprStmt::value)), D::constant<Pass>("Pass"));
}
constexpr auto describe(Tag<ast>) {
  return D::variant(qinfo("ast"), D::args<Keyword>("Keyword", &Keyword::v), D::args<Expr>("Expr", &Expr::v),
                    D::args<Module>("Module", &Module::v), D::args<Arguments>("Arguments", &Arguments::v),
                    D::args<Arg>("Arg", &Arg::v), D::args<TypeParam>("TypeParam", &TypeParam::v),
                    D::args<Alias>("Alias", &Alias::v));
}

// The types that are not described publish their own equality and printer:
// the enumerations, the boxes and the two handles.
constexpr D::Ops<bool_op> derive_ops(Tag<bool_op>) {
  return {.unit = kUnit, .name = "bool_op", .pp = &pp_bool_op, .equal = &equal_bool_op};
}
constexpr D::Ops<operator_> derive_ops(Tag<operator_>) {
  return {.unit = kUnit, .name = "operator", .pp = &pp_operator, .equal = &equal_operator};
}
constexpr D::Ops<unary_op> derive_ops(Tag<unary_op>) {
  return {.unit = kUnit, .name = "unary_op", .pp = &pp_unary_op, .equal = &equal_unary_op};
}
constexpr D::Ops<cmpop> derive_ops(Tag<cmpop>) {
  return {.unit = kUnit, .name = "cmpop", .pp = &pp_cmpop, .equal = &equal_cmpop};
}
constexpr D::Ops<expr_context> derive_ops(Tag<expr_context>) {
  return {.unit = kUnit, .name = "expr_context", .pp = &pp_expr_context, .equal = &equal_expr_context};
}
constexpr D::Ops<expr> derive_ops(Tag<expr>) {
  return {.unit = kUnit, .name = "expr", .pp = &pp_expr, .equal = &equal_expr};
}
constexpr D::Ops<stmt> derive_ops(Tag<stmt>) {
  return {.unit = kUnit, .name = "stmt", .pp = &pp_stmt, .equal = &equal_stmt};
}

namespace {
template <class T>
bool equal_boxed(const boxed<T>& a, const boxed<T>& b) {
  return D::equal(a.get(), b.get());
}
template <class T>
void pp_boxed(formatter& f, const boxed<T>& x) {
  D::pp(f, x.get());
}
}  // namespace

template <class T>
constexpr D::Ops<boxed<T>> derive_ops(Tag<boxed<T>>) {
  return {.unit = kUnit, .name = "boxed", .pp = &pp_boxed<T>, .equal = &equal_boxed<T>};
}

// ===========================================================================
// Equality

bool equal_bool_op(const bool_op& a, const bool_op& b) { return a == b; }
bool equal_operator(const operator_& a, const operator_& b) { return a == b; }
bool equal_unary_op(const unary_op& a, const unary_op& b) { return a == b; }
bool equal_cmpop(const cmpop& a, const cmpop& b) { return a == b; }
bool equal_expr_context(const expr_context& a, const expr_context& b) { return a == b; }
// Each walk of a handle's node opens a depth guard.
bool equal_expr(const expr& a, const expr& b) { return D::equal(a.node(), b.node()); }
bool equal_stmt(const stmt& a, const stmt& b) { return D::equal(a.node(), b.node()); }
bool equal_alias(const alias& a, const alias& b) { return D::equal(a, b); }
bool equal_module_ast(const module_ast& a, const module_ast& b) { return D::equal(a, b); }
bool equal_keyword(const keyword& a, const keyword& b) { return D::equal(a, b); }
bool equal_constant_value(const constant_value& a, const constant_value& b) { return D::equal(a, b); }
bool equal_constant(const constant& a, const constant& b) { return D::equal(a, b); }
bool equal_bin_op(const bin_op& a, const bin_op& b) { return D::equal(a, b); }
bool equal_comprehension(const comprehension& a, const comprehension& b) { return D::equal(a, b); }
bool equal_list_comp(const list_comp& a, const list_comp& b) { return D::equal(a, b); }
bool equal_list_expr(const list_expr& a, const list_expr& b) { return D::equal(a, b); }
bool equal_tuple_expr(const tuple_expr& a, const tuple_expr& b) { return D::equal(a, b); }
bool equal_name_expr(const name_expr& a, const name_expr& b) { return D::equal(a, b); }
bool equal_attribute_expr(const attribute_expr& a, const attribute_expr& b) { return D::equal(a, b); }
bool equal_subscript_expr(const subscript_expr& a, const subscript_expr& b) { return D::equal(a, b); }
bool equal_call_expr(const call_expr& a, const call_expr& b) { return D::equal(a, b); }
bool equal_arg(const arg& a, const arg& b) { return D::equal(a, b); }
bool equal_arguments(const arguments& a, const arguments& b) { return D::equal(a, b); }
bool equal_lambda_expr(const lambda_expr& a, const lambda_expr& b) { return D::equal(a, b); }
bool equal_dict_expr(const dict_expr& a, const dict_expr& b) { return D::equal(a, b); }
bool equal_type_var(const type_var& a, const type_var& b) { return D::equal(a, b); }
bool equal_type_param(const type_param& a, const type_param& b) { return D::equal(a, b); }
bool equal_function_def_stmt(const function_def_stmt& a, const function_def_stmt& b) { return D::equal(a, b); }
bool equal_assign_stmt(const assign_stmt& a, const assign_stmt& b) { return D::equal(a, b); }
bool equal_ann_assign_stmt(const ann_assign_stmt& a, const ann_assign_stmt& b) { return D::equal(a, b); }
bool equal_class_def_stmt(const class_def_stmt& a, const class_def_stmt& b) { return D::equal(a, b); }
bool equal_ast(const ast& a, const ast& b) { return D::equal(a, b); }

// ===========================================================================
// JSON form
//
// The form follows from the descriptions below by the rules of
// kit/derive/json.hpp; the handles, the boxes and the enumerations write
// their own.  It is written as events (see `orvanekit::json::Writer`): into a
// text writer for the output, into a `json::Value_builder` for the
// `*_to_yojson` values, or into nothing, to charge the node budget ahead of
// writing.  Each node of a kind with a handle costs its budget units when the
// walk passes it, except in a text writer: the driver charges the whole
// output before it writes a byte of it.

namespace {

// Takes every event and drops it.
struct Null_writer {
  void null() {}
  void bool_(bool) {}
  void int_(std::int64_t) {}
  void float_(double) {}
  void string(std::string_view) {}
  void begin_list(std::size_t) {}
  void end_list() {}
  void begin_assoc(std::size_t) {}
  void key(std::string_view) {}
  void end_assoc() {}
};

template <class W>
constexpr bool charges_budget = !std::is_same_v<W, J::Writer>;

template <class W>
void tag0(W& w, const char* name) {
  w.begin_list(1);
  w.string(name);
  w.end_list();
}

}  // namespace

// The forms that are not derived: the enumerations are constructors without
// argument, the boxes their content, and the handles their node, charged to
// the node budget and guarded against depth.
template <class W>
void json_write(W& w, bool_op x) {
  tag0(w, bool_op_names[idx(x)]);
}
template <class W>
void json_write(W& w, operator_ x) {
  tag0(w, operator_names[idx(x)]);
}
template <class W>
void json_write(W& w, unary_op x) {
  tag0(w, unary_op_names[idx(x)]);
}
template <class W>
void json_write(W& w, cmpop x) {
  tag0(w, cmpop_names[idx(x)]);
}
template <class W>
void json_write(W& w, expr_context x) {
  tag0(w, expr_context_names[idx(x)]);
}
template <class W, class T>
void json_write(W& w, const boxed<T>& x) {
  D::write_json(w, x.get());
}
template <class W>
void json_write(W& w, const expr& x) {
  Depth_guard guard;
  if constexpr (charges_budget<W>)
    Node_budget::charge(std::visit([](const auto& c) { return detail::node_units(c); }, x.node()));
  D::write_json(w, x.node());
}
template <class W>
void json_write(W& w, const stmt& x) {
  Depth_guard guard;
  if constexpr (charges_budget<W>)
    Node_budget::charge(std::visit([](const auto& c) { return detail::node_units(c); }, x.node()));
  D::write_json(w, x.node());
}

namespace {

template <class T>
J::t build(const T& x) {
  J::Value_builder b;
  D::write_json(b, x);
  return b.take();
}

}  // namespace

J::t bool_op_to_yojson(const bool_op& x) { return build(x); }
J::t operator_to_yojson(const operator_& x) { return build(x); }
J::t unary_op_to_yojson(const unary_op& x) { return build(x); }
J::t cmpop_to_yojson(const cmpop& x) { return build(x); }
J::t expr_context_to_yojson(const expr_context& x) { return build(x); }
J::t alias_to_yojson(const alias& x) { return build(x); }
J::t module_ast_to_yojson(const module_ast& x) { return build(x); }
J::t keyword_to_yojson(const keyword& x) { return build(x); }
J::t constant_value_to_yojson(const constant_value& x) { return build(x); }
J::t constant_to_yojson(const constant& x) { return build(x); }
J::t bin_op_to_yojson(const bin_op& x) { return build(x); }
J::t comprehension_to_yojson(const comprehension& x) { return build(x); }
J::t list_comp_to_yojson(const list_comp& x) { return build(x); }
J::t list_expr_to_yojson(const list_expr& x) { return build(x); }
J::t tuple_expr_to_yojson(const tuple_expr& x) { return build(x); }
J::t name_expr_to_yojson(const name_expr& x) { return build(x); }
J::t attribute_expr_to_yojson(const attribute_expr& x) { return build(x); }
J::t subscript_expr_to_yojson(const subscript_expr& x) { return build(x); }
J::t call_expr_to_yojson(const call_expr& x) { return build(x); }
J::t arg_to_yojson(const arg& x) { return build(x); }
J::t arguments_to_yojson(const arguments& x) { return build(x); }
J::t lambda_expr_to_yojson(const lambda_expr& x) { return build(x); }
J::t dict_expr_to_yojson(const dict_expr& x) { return build(x); }
J::t expr_to_yojson(const expr& x) { return build(x); }
J::t type_var_to_yojson(const type_var& x) { return build(x); }
J::t type_param_to_yojson(const type_param& x) { return build(x); }
J::t function_def_stmt_to_yojson(const function_def_stmt& x) { return build(x); }
J::t assign_stmt_to_yojson(const assign_stmt& x) { return build(x); }
J::t ann_assign_stmt_to_yojson(const ann_assign_stmt& x) { return build(x); }
J::t class_def_stmt_to_yojson(const class_def_stmt& x) { return build(x); }
J::t stmt_to_yojson(const stmt& x) { return build(x); }
J::t ast_to_yojson(const ast& x) { return build(x); }

void write_statements(orvanekit::json::Writer& w, const std::vector<stmt>& statements) {
  D::write_json(w, statements);
  w.finish();
}

void charge_statements(const std::vector<stmt>& statements) {
  Null_writer w;
  D::write_json(w, statements);
}

// ===========================================================================
// Reading the JSON form
//
// Internal readers return nullptr on success, having filled `out`, or the
// refusal's text.  Every text is a literal, so nothing is allocated on the
// failure path.

namespace {

using Err = const char*;

#define TY(T) "Ast_types." #T
#define FT(T, F) "Ast_types." #T "." #F

template <std::size_t N>
int find_name(const std::array<const char*, N>& names, const std::string& s) {
  for (std::size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<int>(i);
  return -1;
}

// The record rule: every field starts as failed with its own text, each member
// replaces the outcome of its field, an unknown key ends the reading with the
// type's text, and the last declared field that failed is the result.
template <std::size_t N, class F>
Err read_record(const J::t& j, Err type_text, const std::array<const char*, N>& keys,
                const std::array<Err, N>& texts, F&& read_field) {
  if (!j.is_assoc()) return type_text;
  std::array<Err, N> status = texts;
  for (const auto& m : j.get_assoc()) {
    std::size_t i = 0;
    while (i < N && m.key != keys[i]) ++i;
    if (i == N) return type_text;
    status[i] = read_field(i, m.value);
  }
  for (std::size_t i = N; i-- > 0;)
    if (status[i] != nullptr) return status[i];
  return nullptr;
}

Err rd_str(const J::t& j, std::optional<std::string>& out, Err text) {
  if (!j.is_string()) return text;
  out = j.get_string();
  return nullptr;
}

Err rd_int(const J::t& j, std::optional<std::int64_t>& out, Err text) {
  if (!j.is_int()) return text;
  out = j.get_int();
  return nullptr;
}

Err rd_sopt(const J::t& j, std::optional<std::optional<std::string>>& out, Err text) {
  if (j.is_null()) {
    out.emplace(std::nullopt);
    return nullptr;
  }
  if (!j.is_string()) return text;
  out.emplace(j.get_string());
  return nullptr;
}

template <class T>
using Reader = Err (*)(const J::t&, std::optional<T>&);

template <class T>
Err rd_opt(const J::t& j, std::optional<std::optional<T>>& out, Reader<T> rd) {
  if (j.is_null()) {
    out.emplace(std::nullopt);
    return nullptr;
  }
  std::optional<T> v;
  if (Err e = rd(j, v)) return e;
  out.emplace(std::move(*v));
  return nullptr;
}

template <class T>
Err rd_list(const J::t& j, std::optional<std::vector<T>>& out, Err text, Reader<T> rd) {
  if (!j.is_list()) return text;
  const auto& a = j.get_list();
  std::vector<T> v;
  v.reserve(a.size());
  for (const auto& x : a) {
    std::optional<T> e;
    if (Err err = rd(x, e)) return err;
    v.push_back(std::move(*e));
  }
  out = std::move(v);
  return nullptr;
}

template <class E, std::size_t N>
Err rd_enum(const J::t& j, std::optional<E>& out, Err text, const std::array<const char*, N>& names) {
  if (!j.is_list()) return text;
  const auto& a = j.get_list();
  if (a.size() != 1 || !a[0].is_string()) return text;
  int k = find_name(names, a[0].get_string());
  if (k < 0) return text;
  out = static_cast<E>(k);
  return nullptr;
}

Err rd_expr(const J::t& j, std::optional<expr>& out);
Err rd_stmt(const J::t& j, std::optional<stmt>& out);

Err rd_bool_op(const J::t& j, std::optional<bool_op>& out) { return rd_enum(j, out, TY(bool_op), bool_op_names); }
Err rd_operator(const J::t& j, std::optional<operator_>& out) {
  return rd_enum(j, out, TY(operator), operator_names);
}
Err rd_unary_op(const J::t& j, std::optional<unary_op>& out) {
  return rd_enum(j, out, TY(unary_op), unary_op_names);
}
Err rd_cmpop(const J::t& j, std::optional<cmpop>& out) { return rd_enum(j, out, TY(cmpop), cmpop_names); }
Err rd_expr_context(const J::t& j, std::optional<expr_context>& out) {
  return rd_enum(j, out, TY(expr_context), expr_context_names);
}

Err rd_alias(const J::t& j, std::optional<alias>& out) {
  std::optional<std::string> name;
  std::optional<std::optional<std::string>> asname;
  Err e = read_record<2>(j, TY(alias), {"name", "asname"}, {FT(alias, name), FT(alias, asname)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_str(v, name, FT(alias, name));
                           return rd_sopt(v, asname, FT(alias, asname));
                         });
  if (e) return e;
  out = alias{std::move(*name), std::move(*asname)};
  return nullptr;
}

Err rd_module_ast(const J::t& j, std::optional<module_ast>& out) {
  std::optional<std::vector<stmt>> body;
  Err e = read_record<1>(j, TY(module_ast), {"body"}, {FT(module_ast, body)}, [&](std::size_t, const J::t& v) -> Err {
    return rd_list<stmt>(v, body, FT(module_ast, body), rd_stmt);
  });
  if (e) return e;
  out = module_ast{std::move(*body)};
  return nullptr;
}

Err rd_keyword(const J::t& j, std::optional<keyword>& out) {
  std::optional<std::optional<std::string>> arg_;
  std::optional<expr> value;
  Err e = read_record<2>(j, TY(keyword), {"arg", "value"}, {FT(keyword, arg), FT(keyword, value)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_sopt(v, arg_, FT(keyword, arg));
                           return rd_expr(v, value);
                         });
  if (e) return e;
  out = keyword{std::move(*arg_), std::move(*value)};
  return nullptr;
}

Err rd_constant_value(const J::t& j, std::optional<constant_value>& out) {
  constexpr Err T = TY(constant_value);
  if (!j.is_list()) return T;
  const auto& a = j.get_list();
  if (a.empty() || !a[0].is_string()) return T;
  int k = find_name(constant_value_names, a[0].get_string());
  if (k < 0) return T;
  if (k == 0) {
    if (a.size() != 1) return T;
    out = Unit{};
    return nullptr;
  }
  if (a.size() != 2) return T;
  const J::t& p = a[1];
  switch (k) {
    case 1:
      if (!p.is_string()) return T;
      out = String{p.get_string()};
      return nullptr;
    case 2:
      if (!p.is_string()) return T;
      out = Bytes{std::string(p.get_string().data(), p.get_string().size())};
      return nullptr;
    case 3:
      if (!p.is_bool()) return T;
      out = Bool{p.get_bool()};
      return nullptr;
    case 4:
      if (!p.is_int()) return T;
      out = Int{p.get_int()};
      return nullptr;
    default:
      if (p.is_float()) out = Float{p.get_float()};
      else if (p.is_int()) out = Float{static_cast<double>(p.get_int())};
      else if (p.is_intlit()) out = Float{std::strtod(p.get_intlit().c_str(), nullptr)};
      else return T;
      return nullptr;
  }
}

Err rd_constant(const J::t& j, std::optional<constant>& out) {
  std::optional<constant_value> value;
  std::optional<std::optional<std::string>> kind;
  Err e = read_record<2>(j, TY(constant), {"value", "kind"}, {FT(constant, value), FT(constant, kind)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_constant_value(v, value);
                           return rd_sopt(v, kind, FT(constant, kind));
                         });
  if (e) return e;
  out = constant{std::move(*value), std::move(*kind)};
  return nullptr;
}

Err rd_bin_op(const J::t& j, std::optional<bin_op>& out) {
  std::optional<expr> left, right;
  std::optional<operator_> op;
  Err e = read_record<3>(j, TY(bin_op), {"left", "op", "right"},
                         {FT(bin_op, left), FT(bin_op, op), FT(bin_op, right)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_expr(v, left);
                           if (i == 1) return rd_operator(v, op);
                           return rd_expr(v, right);
                         });
  if (e) return e;
  out = bin_op{std::move(*left), *op, std::move(*right)};
  return nullptr;
}

Err rd_comprehension(const J::t& j, std::optional<comprehension>& out) {
  std::optional<expr> target, iter;
  std::optional<std::vector<expr>> ifs;
  std::optional<std::int64_t> is_async;
  Err e = read_record<4>(
      j, TY(comprehension), {"target", "iter", "ifs", "is_async"},
      {FT(comprehension, target), FT(comprehension, iter), FT(comprehension, ifs), FT(comprehension, is_async)},
      [&](std::size_t i, const J::t& v) -> Err {
        switch (i) {
          case 0: return rd_expr(v, target);
          case 1: return rd_expr(v, iter);
          case 2: return rd_list<expr>(v, ifs, FT(comprehension, ifs), rd_expr);
          default: return rd_int(v, is_async, FT(comprehension, is_async));
        }
      });
  if (e) return e;
  out = comprehension{std::move(*target), std::move(*iter), std::move(*ifs), *is_async};
  return nullptr;
}

Err rd_list_comp(const J::t& j, std::optional<list_comp>& out) {
  std::optional<expr> elt;
  std::optional<std::vector<comprehension>> generators;
  Err e = read_record<2>(j, TY(list_comp), {"elt", "generators"}, {FT(list_comp, elt), FT(list_comp, generators)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_expr(v, elt);
                           return rd_list<comprehension>(v, generators, FT(list_comp, generators),
                                                         rd_comprehension);
                         });
  if (e) return e;
  out = list_comp{std::move(*elt), std::move(*generators)};
  return nullptr;
}

Err rd_list_expr(const J::t& j, std::optional<list_expr>& out) {
  std::optional<std::vector<expr>> elts;
  std::optional<expr_context> ctx;
  Err e = read_record<2>(j, TY(list_expr), {"elts", "ctx"}, {FT(list_expr, elts), FT(list_expr, ctx)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_list<expr>(v, elts, FT(list_expr, elts), rd_expr);
                           return rd_expr_context(v, ctx);
                         });
  if (e) return e;
  out = list_expr{std::move(*elts), *ctx};
  return nullptr;
}

Err rd_tuple_expr(const J::t& j, std::optional<tuple_expr>& out) {
  std::optional<std::vector<expr>> elts, dims;
  std::optional<expr_context> ctx;
  Err e = read_record<3>(j, TY(tuple_expr), {"elts", "ctx", "dims"},
                         {FT(tuple_expr, elts), FT(tuple_expr, ctx), FT(tuple_expr, dims)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_list<expr>(v, elts, FT(tuple_expr, elts), rd_expr);
                           if (i == 1) return rd_expr_context(v, ctx);
                           return rd_list<expr>(v, dims, FT(tuple_expr, dims), rd_expr);
                         });
  if (e) return e;
  out = tuple_expr{std::move(*elts), *ctx, std::move(*dims)};
  return nullptr;
}

Err rd_name_expr(const J::t& j, std::optional<name_expr>& out) {
  std::optional<std::string> id;
  std::optional<expr_context> ctx;
  Err e = read_record<2>(j, TY(name_expr), {"id", "ctx"}, {FT(name_expr, id), FT(name_expr, ctx)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_str(v, id, FT(name_expr, id));
                           return rd_expr_context(v, ctx);
                         });
  if (e) return e;
  out = name_expr{std::move(*id), *ctx};
  return nullptr;
}

Err rd_attribute_expr(const J::t& j, std::optional<attribute_expr>& out) {
  std::optional<expr> value;
  std::optional<std::string> attr;
  std::optional<expr_context> ctx;
  Err e = read_record<3>(j, TY(attribute_expr), {"value", "attr", "ctx"},
                         {FT(attribute_expr, value), FT(attribute_expr, attr), FT(attribute_expr, ctx)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_expr(v, value);
                           if (i == 1) return rd_str(v, attr, FT(attribute_expr, attr));
                           return rd_expr_context(v, ctx);
                         });
  if (e) return e;
  out = attribute_expr{std::move(*value), std::move(*attr), *ctx};
  return nullptr;
}

Err rd_subscript_expr(const J::t& j, std::optional<subscript_expr>& out) {
  std::optional<expr> value, slice;
  std::optional<expr_context> ctx;
  Err e = read_record<3>(j, TY(subscript_expr), {"value", "slice", "ctx"},
                         {FT(subscript_expr, value), FT(subscript_expr, slice), FT(subscript_expr, ctx)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_expr(v, value);
                           if (i == 1) return rd_expr(v, slice);
                           return rd_expr_context(v, ctx);
                         });
  if (e) return e;
  out = subscript_expr{std::move(*value), std::move(*slice), *ctx};
  return nullptr;
}

Err rd_call_expr(const J::t& j, std::optional<call_expr>& out) {
  std::optional<expr> func;
  std::optional<std::vector<expr>> args;
  std::optional<std::vector<keyword>> keywords;
  Err e = read_record<3>(j, TY(call_expr), {"func", "args", "keywords"},
                         {FT(call_expr, func), FT(call_expr, args), FT(call_expr, keywords)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_expr(v, func);
                           if (i == 1) return rd_list<expr>(v, args, FT(call_expr, args), rd_expr);
                           return rd_list<keyword>(v, keywords, FT(call_expr, keywords), rd_keyword);
                         });
  if (e) return e;
  out = call_expr{std::move(*func), std::move(*args), std::move(*keywords)};
  return nullptr;
}

Err rd_arg(const J::t& j, std::optional<arg>& out) {
  std::optional<std::string> name;
  std::optional<std::optional<expr>> annotation;
  std::optional<std::optional<std::string>> type_comment;
  Err e = read_record<3>(j, TY(arg), {"arg", "annotation", "type_comment"},
                         {FT(arg, arg), FT(arg, annotation), FT(arg, type_comment)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_str(v, name, FT(arg, arg));
                           if (i == 1) return rd_opt<expr>(v, annotation, rd_expr);
                           return rd_sopt(v, type_comment, FT(arg, type_comment));
                         });
  if (e) return e;
  out = arg{std::move(*name), std::move(*annotation), std::move(*type_comment)};
  return nullptr;
}

Err rd_eopt(const J::t& j, std::optional<std::optional<expr>>& out) { return rd_opt<expr>(j, out, rd_expr); }

Err rd_arguments(const J::t& j, std::optional<arguments>& out) {
  std::optional<std::vector<arg>> posonlyargs, args, kwonlyargs;
  std::optional<std::optional<arg>> vararg, kwarg;
  std::optional<std::vector<std::optional<expr>>> kw_defaults;
  std::optional<std::vector<expr>> defaults;
  Err e = read_record<7>(
      j, TY(arguments), {"posonlyargs", "args", "vararg", "kwonlyargs", "kw_defaults", "kwarg", "defaults"},
      {FT(arguments, posonlyargs), FT(arguments, args), FT(arguments, vararg), FT(arguments, kwonlyargs),
       FT(arguments, kw_defaults), FT(arguments, kwarg), FT(arguments, defaults)},
      [&](std::size_t i, const J::t& v) -> Err {
        switch (i) {
          case 0: return rd_list<arg>(v, posonlyargs, FT(arguments, posonlyargs), rd_arg);
          case 1: return rd_list<arg>(v, args, FT(arguments, args), rd_arg);
          case 2: return rd_opt<arg>(v, vararg, rd_arg);
          case 3: return rd_list<arg>(v, kwonlyargs, FT(arguments, kwonlyargs), rd_arg);
          case 4: return rd_list<std::optional<expr>>(v, kw_defaults, FT(arguments, kw_defaults), rd_eopt);
          case 5: return rd_opt<arg>(v, kwarg, rd_arg);
          default: return rd_list<expr>(v, defaults, FT(arguments, defaults), rd_expr);
        }
      });
  if (e) return e;
  out = arguments{std::move(*posonlyargs), std::move(*args),  std::move(*vararg),  std::move(*kwonlyargs),
                  std::move(*kw_defaults), std::move(*kwarg), std::move(*defaults)};
  return nullptr;
}

Err rd_lambda_expr(const J::t& j, std::optional<lambda_expr>& out) {
  std::optional<arguments> args;
  std::optional<expr> body;
  Err e = read_record<2>(j, TY(lambda_expr), {"args", "body"}, {FT(lambda_expr, args), FT(lambda_expr, body)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_arguments(v, args);
                           return rd_expr(v, body);
                         });
  if (e) return e;
  out = lambda_expr{std::move(*args), std::move(*body)};
  return nullptr;
}

Err rd_dict_expr(const J::t& j, std::optional<dict_expr>& out) {
  std::optional<std::vector<std::optional<expr>>> keys;
  std::optional<std::vector<expr>> values;
  Err e = read_record<2>(j, TY(dict_expr), {"keys", "values"}, {FT(dict_expr, keys), FT(dict_expr, values)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_list<std::optional<expr>>(v, keys, FT(dict_expr, keys), rd_eopt);
                           return rd_list<expr>(v, values, FT(dict_expr, values), rd_expr);
                         });
  if (e) return e;
  out = dict_expr{std::move(*keys), std::move(*values)};
  return nullptr;
}

// A constructor whose one argument is read by a node reader.
template <class C, class T>
Err rd_wrapped(const J::t& p, std::optional<expr>& out, Reader<T> rd) {
  std::optional<T> v;
  if (Err e = rd(p, v)) return e;
  out = expr(C{std::move(*v)});
  return nullptr;
}

Err rd_expr(const J::t& j, std::optional<expr>& out) {
  Depth_guard guard;
  constexpr Err T = TY(expr);
  if (!j.is_list()) return T;
  const auto& a = j.get_list();
  if (a.empty() || !a[0].is_string()) return T;
  int k = find_name(expr_names, a[0].get_string());
  if (k < 0 || a.size() != 2) return T;
  const J::t& p = a[1];
  switch (k) {
    case 0: return rd_wrapped<Constant, constant>(p, out, rd_constant);
    case 1: return rd_wrapped<BoolOp, bool_op>(p, out, rd_bool_op);
    case 2: return rd_wrapped<BinOp, bin_op>(p, out, rd_bin_op);
    case 3: return rd_wrapped<UnaryOp, unary_op>(p, out, rd_unary_op);
    case 4: {
      if (!p.is_list() || p.get_list().size() != 3) return T;
      const auto& t = p.get_list();
      std::optional<expr> e0, e1, e2;
      if (Err e = rd_expr(t[2], e2)) return e;
      if (Err e = rd_expr(t[1], e1)) return e;
      if (Err e = rd_expr(t[0], e0)) return e;
      out = expr(IfExp{std::move(*e0), std::move(*e1), std::move(*e2)});
      return nullptr;
    }
    case 5: {
      if (!p.is_list()) return T;
      std::optional<std::vector<expr>> elts;
      if (Err e = rd_list<expr>(p, elts, T, rd_expr)) return e;
      out = expr(Set{std::move(*elts)});
      return nullptr;
    }
    case 6: return rd_wrapped<ListComp, list_comp>(p, out, rd_list_comp);
    case 7: return rd_wrapped<List, list_expr>(p, out, rd_list_expr);
    case 8: return rd_wrapped<Tuple, tuple_expr>(p, out, rd_tuple_expr);
    case 9: return rd_wrapped<Name, name_expr>(p, out, rd_name_expr);
    case 10: return rd_wrapped<Attribute, attribute_expr>(p, out, rd_attribute_expr);
    case 11: return rd_wrapped<Subscript, subscript_expr>(p, out, rd_subscript_expr);
    case 12: return rd_wrapped<Call, call_expr>(p, out, rd_call_expr);
    case 13: return rd_wrapped<Lambda, lambda_expr>(p, out, rd_lambda_expr);
    case 14: return rd_wrapped<Dict, dict_expr>(p, out, rd_dict_expr);
    default: {
      std::optional<expr> left;
      std::optional<std::vector<cmpop>> ops;
      std::optional<std::vector<expr>> comparators;
      Err e = read_record<3>(p, T, {"left", "ops", "comparators"},
                             {FT(expr, left), FT(expr, ops), FT(expr, comparators)},
                             [&](std::size_t i, const J::t& v) -> Err {
                               if (i == 0) return rd_expr(v, left);
                               if (i == 1) return rd_list<cmpop>(v, ops, FT(expr, ops), rd_cmpop);
                               return rd_list<expr>(v, comparators, FT(expr, comparators), rd_expr);
                             });
      if (e) return e;
      out = expr(Compare{std::move(*left), std::move(*ops), std::move(*comparators)});
      return nullptr;
    }
  }
}

Err rd_type_var(const J::t& j, std::optional<type_var>& out) {
  std::optional<std::string> name;
  std::optional<std::optional<expr>> bound, default_value;
  Err e = read_record<3>(j, TY(type_var), {"name", "bound", "default_value"},
                         {FT(type_var, name), FT(type_var, bound), FT(type_var, default_value)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_str(v, name, FT(type_var, name));
                           if (i == 1) return rd_eopt(v, bound);
                           return rd_eopt(v, default_value);
                         });
  if (e) return e;
  out = type_var{std::move(*name), std::move(*bound), std::move(*default_value)};
  return nullptr;
}

Err rd_type_param(const J::t& j, std::optional<type_param>& out) {
  constexpr Err T = TY(type_param);
  if (!j.is_list()) return T;
  const auto& a = j.get_list();
  if (a.empty() || !a[0].is_string()) return T;
  int k = find_name(type_param_names, a[0].get_string());
  if (k < 0 || a.size() != 2) return T;
  const J::t& p = a[1];
  if (k == 0) {
    std::optional<type_var> v;
    if (Err e = rd_type_var(p, v)) return e;
    out = TypeVar{std::move(*v)};
    return nullptr;
  }
  std::optional<std::string> name;
  std::optional<std::optional<expr>> default_value;
  Err e = read_record<2>(p, T, {"name", "default_value"}, {FT(type_param, name), FT(type_param, default_value)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_str(v, name, FT(type_param, name));
                           return rd_eopt(v, default_value);
                         });
  if (e) return e;
  if (k == 1) out = ParamSepc{std::move(*name), std::move(*default_value)};
  else out = TypeVarTuple{std::move(*name), std::move(*default_value)};
  return nullptr;
}

Err rd_function_def_stmt(const J::t& j, std::optional<function_def_stmt>& out) {
  std::optional<std::string> name;
  std::optional<arguments> args;
  std::optional<std::vector<stmt>> body;
  std::optional<std::vector<expr>> decorator_list;
  std::optional<std::optional<expr>> returns;
  std::optional<std::optional<std::string>> type_comment;
  std::optional<std::vector<type_param>> type_params;
  Err e = read_record<7>(
      j, TY(function_def_stmt),
      {"name", "args", "body", "decorator_list", "returns", "type_comment", "type_params"},
      {FT(function_def_stmt, name), FT(function_def_stmt, args), FT(function_def_stmt, body),
       FT(function_def_stmt, decorator_list), FT(function_def_stmt, returns), FT(function_def_stmt, type_comment),
       FT(function_def_stmt, type_params)},
      [&](std::size_t i, const J::t& v) -> Err {
        switch (i) {
          case 0: return rd_str(v, name, FT(function_def_stmt, name));
          case 1: return rd_arguments(v, args);
          case 2: return rd_list<stmt>(v, body, FT(function_def_stmt, body), rd_stmt);
          case 3: return rd_list<expr>(v, decorator_list, FT(function_def_stmt, decorator_list), rd_expr);
          case 4: return rd_eopt(v, returns);
          case 5: return rd_sopt(v, type_comment, FT(function_def_stmt, type_comment));
          default: return rd_list<type_param>(v, type_params, FT(function_def_stmt, type_params), rd_type_param);
        }
      });
  if (e) return e;
  out = function_def_stmt{std::move(*name),    std::move(*args),         std::move(*body),
                          std::move(*decorator_list), std::move(*returns), std::move(*type_comment),
                          std::move(*type_params)};
  return nullptr;
}

Err rd_assign_stmt(const J::t& j, std::optional<assign_stmt>& out) {
  std::optional<std::vector<expr>> targets;
  std::optional<expr> value;
  std::optional<std::optional<std::string>> type_comment;
  Err e = read_record<3>(j, TY(assign_stmt), {"targets", "value", "type_comment"},
                         {FT(assign_stmt, targets), FT(assign_stmt, value), FT(assign_stmt, type_comment)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           if (i == 0) return rd_list<expr>(v, targets, FT(assign_stmt, targets), rd_expr);
                           if (i == 1) return rd_expr(v, value);
                           return rd_sopt(v, type_comment, FT(assign_stmt, type_comment));
                         });
  if (e) return e;
  out = assign_stmt{std::move(*targets), std::move(*value), std::move(*type_comment)};
  return nullptr;
}

Err rd_ann_assign_stmt(const J::t& j, std::optional<ann_assign_stmt>& out) {
  std::optional<expr> target, annotation;
  std::optional<std::optional<expr>> value;
  std::optional<std::int64_t> simple;
  Err e = read_record<4>(j, TY(ann_assign_stmt), {"target", "annotation", "value", "simple"},
                         {FT(ann_assign_stmt, target), FT(ann_assign_stmt, annotation), FT(ann_assign_stmt, value),
                          FT(ann_assign_stmt, simple)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           switch (i) {
                             case 0: return rd_expr(v, target);
                             case 1: return rd_expr(v, annotation);
                             case 2: return rd_eopt(v, value);
                             default: return rd_int(v, simple, FT(ann_assign_stmt, simple));
                           }
                         });
  if (e) return e;
  out = ann_assign_stmt{std::move(*target), std::move(*annotation), std::move(*value), *simple};
  return nullptr;
}

Err rd_class_def_stmt(const J::t& j, std::optional<class_def_stmt>& out) {
  std::optional<std::string> name;
  std::optional<std::vector<expr>> bases, decorator_list;
  std::optional<std::vector<keyword>> keywords;
  std::optional<std::vector<stmt>> body;
  Err e = read_record<5>(j, TY(class_def_stmt), {"name", "bases", "keywords", "body", "decorator_list"},
                         {FT(class_def_stmt, name), FT(class_def_stmt, bases), FT(class_def_stmt, keywords),
                          FT(class_def_stmt, body), FT(class_def_stmt, decorator_list)},
                         [&](std::size_t i, const J::t& v) -> Err {
                           switch (i) {
                             case 0: return rd_str(v, name, FT(class_def_stmt, name));
                             case 1: return rd_list<expr>(v, bases, FT(class_def_stmt, bases), rd_expr);
                             case 2: return rd_list<keyword>(v, keywords, FT(class_def_stmt, keywords), rd_keyword);
                             case 3: return rd_list<stmt>(v, body, FT(class_def_stmt, body), rd_stmt);
                             default:
                               return rd_list<expr>(v, decorator_list, FT(class_def_stmt, decorator_list), rd_expr);
                           }
                         });
  if (e) return e;
  out = class_def_stmt{std::move(*name), std::move(*bases), std::move(*keywords), std::move(*body),
                       std::move(*decorator_list)};
  return nullptr;
}

template <class C, class T>
Err rd_wrapped_stmt(const J::t& p, std::optional<stmt>& out, Reader<T> rd) {
  std::optional<T> v;
  if (Err e = rd(p, v)) return e;
  out = stmt(C{std::move(*v)});
  return nullptr;
}

template <class C>
Err rd_names_stmt(const J::t& p, std::optional<stmt>& out) {
  std::optional<std::vector<alias>> names;
  Err e = read_record<1>(p, TY(stmt), {"names"}, {FT(stmt, names)}, [&](std::size_t, const J::t& v) -> Err {
    return rd_list<alias>(v, names, FT(stmt, names), rd_alias);
  });
  if (e) return e;
  out = stmt(C{std::move(*names)});
  return nullptr;
}

Err rd_stmt(const J::t& j, std::optional<stmt>& out) {
  Depth_guard guard;
  constexpr Err T = TY(stmt);
  if (!j.is_list()) return T;
  const auto& a = j.get_list();
  if (a.empty() || !a[0].is_string()) return T;
  int k = find_name(stmt_names, a[0].get_string());
  if (k < 0) return T;
  if (k == 8) {
    if (a.size() != 1) return T;
    out = stmt(Pass{});
    return nullptr;
  }
  if (a.size() != 2) return T;
  const J::t& p = a[1];
  switch (k) {
    case 0: return rd_wrapped_stmt<FunctionDef, function_def_stmt>(p, out, rd_function_def_stmt);
    case 1: return rd_wrapped_stmt<Assign, assign_stmt>(p, out, rd_assign_stmt);
    case 2: return rd_wrapped_stmt<AnnAssign, ann_assign_stmt>(p, out, rd_ann_assign_stmt);
    case 3: return rd_wrapped_stmt<ClassDef, class_def_stmt>(p, out, rd_class_def_stmt);
    case 4: {
      std::optional<expr> test;
      std::optional<std::optional<expr>> msg;
      Err e = read_record<2>(p, T, {"test", "msg"}, {FT(stmt, test), FT(stmt, msg)},
                             [&](std::size_t i, const J::t& v) -> Err {
                               if (i == 0) return rd_expr(v, test);
                               return rd_eopt(v, msg);
                             });
      if (e) return e;
      out = stmt(Assert{std::move(*test), std::move(*msg)});
      return nullptr;
    }
    case 5: return rd_names_stmt<Import>(p, out);
    case 6: return rd_names_stmt<ImportFrom>(p, out);
    default: {
      std::optional<expr> value;
      Err e = read_record<1>(p, T, {"value"}, {FT(stmt, value)},
                             [&](std::size_t, const J::t& v) -> Err { return rd_expr(v, value); });
      if (e) return e;
      out = stmt(ExprStmt{std::move(*value)});
      return nullptr;
    }
  }
}

Err rd_ast(const J::t& j, std::optional<ast>& out) {
  constexpr Err T = TY(ast);
  if (!j.is_list()) return T;
  const auto& a = j.get_list();
  if (a.empty() || !a[0].is_string()) return T;
  int k = find_name(ast_names, a[0].get_string());
  if (k < 0 || a.size() != 2) return T;
  const J::t& p = a[1];
  switch (k) {
    case 0: {
      std::optional<keyword> v;
      if (Err e = rd_keyword(p, v)) return e;
      out = Keyword{std::move(*v)};
      return nullptr;
    }
    case 1: {
      std::optional<expr> v;
      if (Err e = rd_expr(p, v)) return e;
      out = Expr{std::move(*v)};
      return nullptr;
    }
    case 2: {
      std::optional<module_ast> v;
      if (Err e = rd_module_ast(p, v)) return e;
      out = Module{std::move(*v)};
      return nullptr;
    }
    case 3: {
      std::optional<arguments> v;
      if (Err e = rd_arguments(p, v)) return e;
      out = Arguments{std::move(*v)};
      return nullptr;
    }
    case 4: {
      std::optional<arg> v;
      if (Err e = rd_arg(p, v)) return e;
      out = Arg{std::move(*v)};
      return nullptr;
    }
    case 5: {
      std::optional<type_param> v;
      if (Err e = rd_type_param(p, v)) return e;
      out = TypeParam{std::move(*v)};
      return nullptr;
    }
    default: {
      std::optional<alias> v;
      if (Err e = rd_alias(p, v)) return e;
      out = Alias{std::move(*v)};
      return nullptr;
    }
  }
}

template <class T>
result<T> run_reader(const J::t& j, Reader<T> rd) {
  std::optional<T> v;
  if (Err e = rd(j, v)) return result<T>::error(e);
  return result<T>::ok(std::move(*v));
}

}  // namespace

#define ORVANEX_AST_OF_YOJSON_NAMED(N, T, RD) \
  result<T> N##_of_yojson(const J::t& j) { return run_reader<T>(j, RD); }
#define ORVANEX_AST_OF_YOJSON(T, RD) ORVANEX_AST_OF_YOJSON_NAMED(T, T, RD)

ORVANEX_AST_OF_YOJSON(ast, rd_ast)
ORVANEX_AST_OF_YOJSON(alias, rd_alias)
ORVANEX_AST_OF_YOJSON(module_ast, rd_module_ast)
ORVANEX_AST_OF_YOJSON(keyword, rd_keyword)
ORVANEX_AST_OF_YOJSON(expr, rd_expr)
ORVANEX_AST_OF_YOJSON(constant, rd_constant)
ORVANEX_AST_OF_YOJSON(constant_value, rd_constant_value)
ORVANEX_AST_OF_YOJSON(bool_op, rd_bool_op)
ORVANEX_AST_OF_YOJSON(bin_op, rd_bin_op)
ORVANEX_AST_OF_YOJSON_NAMED(operator, operator_, rd_operator)
ORVANEX_AST_OF_YOJSON(unary_op, rd_unary_op)
ORVANEX_AST_OF_YOJSON(cmpop, rd_cmpop)
ORVANEX_AST_OF_YOJSON(comprehension, rd_comprehension)
ORVANEX_AST_OF_YOJSON(list_comp, rd_list_comp)
ORVANEX_AST_OF_YOJSON(expr_context, rd_expr_context)
ORVANEX_AST_OF_YOJSON(list_expr, rd_list_expr)
ORVANEX_AST_OF_YOJSON(tuple_expr, rd_tuple_expr)
ORVANEX_AST_OF_YOJSON(name_expr, rd_name_expr)
ORVANEX_AST_OF_YOJSON(attribute_expr, rd_attribute_expr)
ORVANEX_AST_OF_YOJSON(subscript_expr, rd_subscript_expr)
ORVANEX_AST_OF_YOJSON(call_expr, rd_call_expr)
ORVANEX_AST_OF_YOJSON(lambda_expr, rd_lambda_expr)
ORVANEX_AST_OF_YOJSON(dict_expr, rd_dict_expr)
ORVANEX_AST_OF_YOJSON(stmt, rd_stmt)
ORVANEX_AST_OF_YOJSON(function_def_stmt, rd_function_def_stmt)
ORVANEX_AST_OF_YOJSON(assign_stmt, rd_assign_stmt)
ORVANEX_AST_OF_YOJSON(ann_assign_stmt, rd_ann_assign_stmt)
ORVANEX_AST_OF_YOJSON(class_def_stmt, rd_class_def_stmt)
ORVANEX_AST_OF_YOJSON(arguments, rd_arguments)
ORVANEX_AST_OF_YOJSON(arg, rd_arg)
ORVANEX_AST_OF_YOJSON(type_param, rd_type_param)
ORVANEX_AST_OF_YOJSON(type_var, rd_type_var)

#undef ORVANEX_AST_OF_YOJSON
#undef ORVANEX_AST_OF_YOJSON_NAMED
#undef TY
#undef FT


// ===========================================================================
// Printing
//
// The printers follow from the descriptions by the layouts of
// kit/derive/print.hpp, with names qualified by "Ast_types.".  Written here:
// the enumerations' names, and `IfExp`, whose one argument is a tuple.

namespace {

using orvanekit::pp::Box;
using F = formatter;

constexpr std::array<const char*, 2> q_bool_op = {"Ast_types.And", "Ast_types.Or"};
constexpr std::array<const char*, 13> q_operator = {
    "Ast_types.Add",    "Ast_types.Sub",    "Ast_types.Mult",   "Ast_types.MatMult", "Ast_types.Div",
    "Ast_types.Mod",    "Ast_types.Pow",    "Ast_types.LShift", "Ast_types.RShift",  "Ast_types.BitOr",
    "Ast_types.BitXor", "Ast_types.BitAnd", "Ast_types.FloorDiv"};
constexpr std::array<const char*, 4> q_unary_op = {"Ast_types.Invert", "Ast_types.Not", "Ast_types.UAdd",
                                                   "Ast_types.USub"};
constexpr std::array<const char*, 10> q_cmpop = {"Ast_types.Eq", "Ast_types.NotEq", "Ast_types.Lt",
                                                 "Ast_types.LtE", "Ast_types.Gt", "Ast_types.GtE",
                                                 "Ast_types.Is", "Ast_types.IsNot", "Ast_types.In",
                                                 "Ast_types.NotIn"};
constexpr std::array<const char*, 3> q_expr_context = {"Ast_types.Load", "Ast_types.Store", "Ast_types.Del"};
}  // namespace

void pp_bool_op(F& f, const bool_op& x) { f.string(q_bool_op[idx(x)]); }
void pp_operator(F& f, const operator_& x) { f.string(q_operator[idx(x)]); }
void pp_unary_op(F& f, const unary_op& x) { f.string(q_unary_op[idx(x)]); }
void pp_cmpop(F& f, const cmpop& x) { f.string(q_cmpop[idx(x)]); }
void pp_expr_context(F& f, const expr_context& x) { f.string(q_expr_context[idx(x)]); }

// `IfExp` holds a tuple: one argument printed "(@[a,@ b,@ c@])", where the
// derived layout of three arguments would differ.
void pp_expr(F& f, const expr& x) {
  const auto* c = x.get_if<IfExp>();
  if (c == nullptr) return D::pp(f, x.node());
  Depth_guard guard;
  f.string("(");
  f.open_box(Box::b, 2);
  f.string("Ast_types.IfExp");
  f.space();
  f.string("(");
  f.open_box(Box::b, 0);
  pp_expr(f, c->v0);
  f.string(",");
  f.space();
  pp_expr(f, c->v1);
  f.string(",");
  f.space();
  pp_expr(f, c->v2);
  f.close_box();
  f.string(")");
  f.close_box();
  f.string(")");
}

void pp_stmt(F& f, const stmt& x) { D::pp(f, x.node()); }

void pp_location(F& f, const location& x) { D::pp(f, x); }
void pp_alias(F& f, const alias& x) { D::pp(f, x); }
void pp_module_ast(F& f, const module_ast& x) { D::pp(f, x); }
void pp_keyword(F& f, const keyword& x) { D::pp(f, x); }
void pp_constant_value(F& f, const constant_value& x) { D::pp(f, x); }
void pp_constant(F& f, const constant& x) { D::pp(f, x); }
void pp_bin_op(F& f, const bin_op& x) { D::pp(f, x); }
void pp_comprehension(F& f, const comprehension& x) { D::pp(f, x); }
void pp_list_comp(F& f, const list_comp& x) { D::pp(f, x); }
void pp_list_expr(F& f, const list_expr& x) { D::pp(f, x); }
void pp_tuple_expr(F& f, const tuple_expr& x) { D::pp(f, x); }
void pp_name_expr(F& f, const name_expr& x) { D::pp(f, x); }
void pp_attribute_expr(F& f, const attribute_expr& x) { D::pp(f, x); }
void pp_subscript_expr(F& f, const subscript_expr& x) { D::pp(f, x); }
void pp_call_expr(F& f, const call_expr& x) { D::pp(f, x); }
void pp_arg(F& f, const arg& x) { D::pp(f, x); }
void pp_arguments(F& f, const arguments& x) { D::pp(f, x); }
void pp_lambda_expr(F& f, const lambda_expr& x) { D::pp(f, x); }
void pp_dict_expr(F& f, const dict_expr& x) { D::pp(f, x); }
void pp_type_var(F& f, const type_var& x) { D::pp(f, x); }
void pp_type_param(F& f, const type_param& x) { D::pp(f, x); }
void pp_function_def_stmt(F& f, const function_def_stmt& x) { D::pp(f, x); }
void pp_assign_stmt(F& f, const assign_stmt& x) { D::pp(f, x); }
void pp_ann_assign_stmt(F& f, const ann_assign_stmt& x) { D::pp(f, x); }
void pp_class_def_stmt(F& f, const class_def_stmt& x) { D::pp(f, x); }
void pp_ast(F& f, const ast& x) { D::pp(f, x); }

#define ORVANEX_AST_SHOW(N, T) \
  std::string show_##N(const T& x) { return orvanekit::pp::show(pp_##N, x); }

ORVANEX_AST_SHOW(location, location)
ORVANEX_AST_SHOW(ast, ast)
ORVANEX_AST_SHOW(alias, alias)
ORVANEX_AST_SHOW(module_ast, module_ast)
ORVANEX_AST_SHOW(keyword, keyword)
ORVANEX_AST_SHOW(expr, expr)
ORVANEX_AST_SHOW(constant, constant)
ORVANEX_AST_SHOW(constant_value, constant_value)
ORVANEX_AST_SHOW(bool_op, bool_op)
ORVANEX_AST_SHOW(bin_op, bin_op)
ORVANEX_AST_SHOW(operator, operator_)
ORVANEX_AST_SHOW(unary_op, unary_op)
ORVANEX_AST_SHOW(cmpop, cmpop)
ORVANEX_AST_SHOW(comprehension, comprehension)
ORVANEX_AST_SHOW(list_comp, list_comp)
ORVANEX_AST_SHOW(expr_context, expr_context)
ORVANEX_AST_SHOW(list_expr, list_expr)
ORVANEX_AST_SHOW(tuple_expr, tuple_expr)
ORVANEX_AST_SHOW(name_expr, name_expr)
ORVANEX_AST_SHOW(attribute_expr, attribute_expr)
ORVANEX_AST_SHOW(subscript_expr, subscript_expr)
ORVANEX_AST_SHOW(call_expr, call_expr)
ORVANEX_AST_SHOW(lambda_expr, lambda_expr)
ORVANEX_AST_SHOW(dict_expr, dict_expr)
ORVANEX_AST_SHOW(stmt, stmt)
ORVANEX_AST_SHOW(function_def_stmt, function_def_stmt)
ORVANEX_AST_SHOW(assign_stmt, assign_stmt)
ORVANEX_AST_SHOW(ann_assign_stmt, ann_assign_stmt)
ORVANEX_AST_SHOW(class_def_stmt, class_def_stmt)
ORVANEX_AST_SHOW(arguments, arguments)
ORVANEX_AST_SHOW(arg, arg)
ORVANEX_AST_SHOW(type_param, type_param)
ORVANEX_AST_SHOW(type_var, type_var)

#undef ORVANEX_AST_SHOW

}  // namespace orvanex::codegen::Ast_types
