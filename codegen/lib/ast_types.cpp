/*
 * Implements the non-builder side of the Python tree: deleting nodes, equality, the JSON form with
 * its reader, and printing. When the last handle to a node goes, `drop_last` deletes it through a
 * thread-local work list, so a drop that starts while another runs on the same thread is queued
 * and deleted by the outer loop rather than deleted in place. Each record and variant is described
 * once for kit/derive, which derives equality, JSON writing and reading, and printing from those
 * descriptions. The enumerations, the boxes and the two handles supply their own operations, and
 * handles also open depth guards and charge the node budget.
 */
#include "codegen/lib/ast_types.hpp"

#include <array>
#include <string_view>

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/eq.hpp"
#include "kit/derive/json.hpp"
#include "kit/derive/json_read.hpp"
#include "kit/derive/ops.hpp"
#include "kit/derive/print.hpp"

namespace orvanex::codegen::Ast_types {

namespace J = orvanekit::json;
using orvanekit::common::Depth_guard;

// ===========================================================================
// Iterative node deletion

namespace detail {
namespace {
// A node whose last handle is gone, its kind in the lowest bit of its
// address: set for a statement, clear for an expression.
using Dropped = std::uintptr_t;
// The tag goes in the low bit of the node's address. For example, a statement node at address
// 0x1000 is queued as 0x1001, and `destroy` masks the bit off again before deleting. The
// static_assert below guarantees the bit is always clear in a real node address.
constexpr Dropped kStmtTag = 1;
static_assert(alignof(expr_node) > kStmtTag && alignof(stmt_node) > kStmtTag);
// A handle is one pointer, and the count sits in the variant's tail padding.
static_assert(sizeof(expr) == sizeof(void*) && sizeof(stmt) == sizeof(void*));
// Both node types must add nothing beyond their variant. The handle-size checks above depend on
// this, because a handle's count lives inside the variant's tail padding.
static_assert(sizeof(expr_node) == sizeof(expr_node::variant) && sizeof(stmt_node) == sizeof(stmt_node::variant));

// The work list of the drop running on this thread, if any.  A plain
// pointer, so it stays usable while thread-local and static objects are torn
// down at exit.
thread_local std::vector<Dropped>* current_drop = nullptr;
// Room for the queued nodes of one drop, taken at once: a statement of a
// decomposition queues a few dozen, and growing the list step by step cost a
// handful of allocations for each.
constexpr std::size_t kDropReserve = 64;

// Picks the node type from the tag bit and deletes the untagged pointer as that type. An
// expression address is used as it stands, since its tag bit is already clear.
void destroy(Dropped d) noexcept {
  if ((d & kStmtTag) != 0) delete reinterpret_cast<const stmt_node*>(d & ~kStmtTag);
  else delete reinterpret_cast<const expr_node*>(d);
}

// Runs in one of two modes. An outermost drop owns the work list and empties it. A drop that
// starts while that list is set, such as a child released during a node's deletion, only queues
// its node.
void drop(Dropped d) noexcept {
  // A drop is already running on this thread, so this node is left for that drop's loop to delete.
  if (current_drop != nullptr) {
    try {
      // The room is taken when the first child is queued: a leaf's drop
      // queues nothing and allocates nothing.
      if (current_drop->capacity() == 0) current_drop->reserve(kDropReserve);
      current_drop->push_back(d);
      return;
    } catch (...) {
      // No memory left to queue it (this may run while an allocation failure
      // unwinds): delete it right here instead.
    }
    // Reached only when queueing threw. Deleting here recurses one level, but it frees memory
    // instead of needing more.
    destroy(d);
    return;
  }
  // Outermost drop: the list lives on this frame, and every node queued while it is current is
  // deleted by the loop below.
  std::vector<Dropped> work;
  current_drop = &work;
  // Deleting the root can queue its children. The loop then takes them last-in first-out, and each
  // deletion may queue more, so stack depth stays fixed however deep the tree is.
  destroy(d);
  while (!work.empty()) {
    const Dropped next = work.back();
    work.pop_back();
    destroy(next);
  }
  // Cleared before `work` is destroyed, so the next drop on this thread starts as an outermost one
  // again.
  current_drop = nullptr;
}
}  // namespace

// Expressions are passed untagged. Their low bit is zero by the alignment check.
void drop_last(const expr_node* n) noexcept { drop(reinterpret_cast<Dropped>(n)); }
// Statements get the tag bit set, so `destroy` deletes them as `stmt_node`.
void drop_last(const stmt_node* n) noexcept { drop(reinterpret_cast<Dropped>(n) | kStmtTag); }
}  // namespace detail

// ===========================================================================
// Descriptions
//
// Every record and variant of the tree, described once, and the names of
// the enumerations' values; equality, the JSON form and its reader follow
// from these by the rules of kit/derive.

namespace Dv = orvanekit::derive;
using Dv::Tag;

// Unit name shared by every description, enumeration and Ops record in this file.
constexpr std::string_view kUnit = "Orvanex_codegen__Ast_types";
// Constructor names and a record's first label print as "Ast_types.Name".
constexpr Dv::Info qinfo(std::string_view name) { return Dv::info(kUnit, name).qualified_names(); }

// The label strings given here name the fields in the derived forms, so changing one changes the
// JSON form and the printed text.
constexpr auto describe(Tag<location>) {
  return Dv::record(qinfo("location"), Dv::field("lineno", &location::lineno),
                    Dv::field("col_offset", &location::col_offset), Dv::field("end_lineno", &location::end_lineno),
                    Dv::field("end_col_offset", &location::end_col_offset));
}

constexpr auto describe(Tag<alias>) {
  return Dv::record(qinfo("alias"), Dv::field("name", &alias::name), Dv::field("asname", &alias::asname));
}
constexpr auto describe(Tag<module_ast>) {
  return Dv::record(qinfo("module_ast"), Dv::field("body", &module_ast::body));
}
constexpr auto describe(Tag<keyword>) {
  return Dv::record(qinfo("keyword"), Dv::field("arg", &keyword::arg), Dv::field("value", &keyword::value));
}
// `Unit` is a constructor without argument. Each other alternative carries its one payload `v`.
constexpr auto describe(Tag<constant_value>) {
  return Dv::variant(qinfo("constant_value"), Dv::constant<Unit>("Unit"), Dv::args<String>("String", &String::v),
                     Dv::args<Bytes>("Bytes", &Bytes::v), Dv::args<Bool>("Bool", &Bool::v),
                     Dv::args<Int>("Int", &Int::v), Dv::args<Float>("Float", &Float::v));
}
constexpr auto describe(Tag<constant>) {
  return Dv::record(qinfo("constant"), Dv::field("value", &constant::value), Dv::field("kind", &constant::kind));
}
constexpr auto describe(Tag<bin_op>) {
  return Dv::record(qinfo("bin_op"), Dv::field("left", &bin_op::left), Dv::field("op", &bin_op::op),
                    Dv::field("right", &bin_op::right));
}
constexpr auto describe(Tag<comprehension>) {
  return Dv::record(qinfo("comprehension"), Dv::field("target", &comprehension::target),
                    Dv::field("iter", &comprehension::iter), Dv::field("ifs", &comprehension::ifs),
                    Dv::field("is_async", &comprehension::is_async));
}
constexpr auto describe(Tag<list_comp>) {
  return Dv::record(qinfo("list_comp"), Dv::field("elt", &list_comp::elt),
                    Dv::field("generators", &list_comp::generators));
}
constexpr auto describe(Tag<list_expr>) {
  return Dv::record(qinfo("list_expr"), Dv::field("elts", &list_expr::elts), Dv::field("ctx", &list_expr::ctx));
}
constexpr auto describe(Tag<tuple_expr>) {
  return Dv::record(qinfo("tuple_expr"), Dv::field("elts", &tuple_expr::elts), Dv::field("ctx", &tuple_expr::ctx),
                    Dv::field("dims", &tuple_expr::dims));
}
constexpr auto describe(Tag<name_expr>) {
  return Dv::record(qinfo("name_expr"), Dv::field("id", &name_expr::id), Dv::field("ctx", &name_expr::ctx));
}
constexpr auto describe(Tag<attribute_expr>) {
  return Dv::record(qinfo("attribute_expr"), Dv::field("value", &attribute_expr::value),
                    Dv::field("attr", &attribute_expr::attr), Dv::field("ctx", &attribute_expr::ctx));
}
constexpr auto describe(Tag<subscript_expr>) {
  return Dv::record(qinfo("subscript_expr"), Dv::field("value", &subscript_expr::value),
                    Dv::field("slice", &subscript_expr::slice), Dv::field("ctx", &subscript_expr::ctx));
}
constexpr auto describe(Tag<call_expr>) {
  return Dv::record(qinfo("call_expr"), Dv::field("func", &call_expr::func), Dv::field("args", &call_expr::args),
                    Dv::field("keywords", &call_expr::keywords));
}
constexpr auto describe(Tag<arg>) {
  using A = Ast_types::arg;
  return Dv::record(qinfo("arg"), Dv::field("arg", &A::arg), Dv::field("annotation", &A::annotation),
                    Dv::field("type_comment", &A::type_comment));
}
constexpr auto describe(Tag<arguments>) {
  return Dv::record(qinfo("arguments"), Dv::field("posonlyargs", &arguments::posonlyargs),
                    Dv::field("args", &arguments::args), Dv::field("vararg", &arguments::vararg),
                    Dv::field("kwonlyargs", &arguments::kwonlyargs), Dv::field("kw_defaults", &arguments::kw_defaults),
                    Dv::field("kwarg", &arguments::kwarg), Dv::field("defaults", &arguments::defaults));
}
constexpr auto describe(Tag<lambda_expr>) {
  return Dv::record(qinfo("lambda_expr"), Dv::field("args", &lambda_expr::args),
                    Dv::field("body", &lambda_expr::body));
}
constexpr auto describe(Tag<dict_expr>) {
  return Dv::record(qinfo("dict_expr"), Dv::field("keys", &dict_expr::keys),
                    Dv::field("values", &dict_expr::values));
}
// Every alternative except `Compare` is a constructor over its members. `IfExp` has three
// (`v0`..`v2`), and `Compare` is an inline record whose fields carry labels. `pp_expr` prints
// `IfExp` by hand and does not use the layout derived from this entry.
constexpr auto describe(Tag<expr_node::variant>) {
  return Dv::variant(
      qinfo("expr"), Dv::args<Constant>("Constant", &Constant::v), Dv::args<BoolOp>("BoolOp", &BoolOp::v),
      Dv::args<BinOp>("BinOp", &BinOp::v), Dv::args<UnaryOp>("UnaryOp", &UnaryOp::v),
      Dv::args<IfExp>("IfExp", &IfExp::v0, &IfExp::v1, &IfExp::v2), Dv::args<Set>("Set", &Set::v),
      Dv::args<ListComp>("ListComp", &ListComp::v), Dv::args<List>("List", &List::v),
      Dv::args<Tuple>("Tuple", &Tuple::v),
      Dv::args<Name>("Name", &Name::v), Dv::args<Attribute>("Attribute", &Attribute::v),
      Dv::args<Subscript>("Subscript", &Subscript::v), Dv::args<Call>("Call", &Call::v),
      Dv::args<Lambda>("Lambda", &Lambda::v), Dv::args<Dict>("Dict", &Dict::v),
      Dv::inline_record<Compare>("Compare", Dv::field("left", &Compare::left), Dv::field("ops", &Compare::ops),
                                Dv::field("comparators", &Compare::comparators)));
}
constexpr auto describe(Tag<type_var>) {
  return Dv::record(qinfo("type_var"), Dv::field("name", &type_var::name), Dv::field("bound", &type_var::bound),
                    Dv::field("default_value", &type_var::default_value));
}
// `TypeVar` wraps a `type_var` record, while `ParamSepc` and `TypeVarTuple` are inline records
// with labeled fields.
constexpr auto describe(Tag<type_param>) {
  return Dv::variant(qinfo("type_param"), Dv::args<TypeVar>("TypeVar", &TypeVar::v),
                     Dv::inline_record<ParamSepc>("ParamSepc", Dv::field("name", &ParamSepc::name),
                                                Dv::field("default_value", &ParamSepc::default_value)),
                     Dv::inline_record<TypeVarTuple>("TypeVarTuple", Dv::field("name", &TypeVarTuple::name),
                                                   Dv::field("default_value", &TypeVarTuple::default_value)));
}
constexpr auto describe(Tag<function_def_stmt>) {
  using F = function_def_stmt;
  return Dv::record(qinfo("function_def_stmt"), Dv::field("name", &F::name), Dv::field("args", &F::args),
                    Dv::field("body", &F::body), Dv::field("decorator_list", &F::decorator_list),
                    Dv::field("returns", &F::returns), Dv::field("type_comment", &F::type_comment),
                    Dv::field("type_params", &F::type_params));
}
constexpr auto describe(Tag<assign_stmt>) {
  return Dv::record(qinfo("assign_stmt"), Dv::field("targets", &assign_stmt::targets),
                    Dv::field("value", &assign_stmt::value), Dv::field("type_comment", &assign_stmt::type_comment));
}
constexpr auto describe(Tag<ann_assign_stmt>) {
  return Dv::record(qinfo("ann_assign_stmt"), Dv::field("target", &ann_assign_stmt::target),
                    Dv::field("annotation", &ann_assign_stmt::annotation), Dv::field("value", &ann_assign_stmt::value),
                    Dv::field("simple", &ann_assign_stmt::simple));
}
constexpr auto describe(Tag<class_def_stmt>) {
  return Dv::record(qinfo("class_def_stmt"), Dv::field("name", &class_def_stmt::name),
                    Dv::field("bases", &class_def_stmt::bases), Dv::field("keywords", &class_def_stmt::keywords),
                    Dv::field("body", &class_def_stmt::body),
                    Dv::field("decorator_list", &class_def_stmt::decorator_list));
}
// `Pass` is the only statement without arguments. `Assert`, `Import`, `ImportFrom` and `ExprStmt`
// are inline records.
constexpr auto describe(Tag<stmt_node::variant>) {
  return Dv::variant(
      qinfo("stmt"), Dv::args<FunctionDef>("FunctionDef", &FunctionDef::v),
      Dv::args<Assign>("Assign", &Assign::v), Dv::args<AnnAssign>("AnnAssign", &AnnAssign::v),
      Dv::args<ClassDef>("ClassDef", &ClassDef::v),
      Dv::inline_record<Assert>("Assert", Dv::field("test", &Assert::test), Dv::field("msg", &Assert::msg)),
      Dv::inline_record<Import>("Import", Dv::field("names", &Import::names)),
      Dv::inline_record<ImportFrom>("ImportFrom", Dv::field("names", &ImportFrom::names)),
      Dv::inline_record<ExprStmt>("ExprStmt", Dv::field("value", &ExprStmt::value)), Dv::constant<Pass>("Pass"));
}
// Top-level variant over the node kinds that can appear on their own.
constexpr auto describe(Tag<ast>) {
  return Dv::variant(qinfo("ast"), Dv::args<Keyword>("Keyword", &Keyword::v), Dv::args<Expr>("Expr", &Expr::v),
                     Dv::args<Module>("Module", &Module::v), Dv::args<Arguments>("Arguments", &Arguments::v),
                     Dv::args<Arg>("Arg", &Arg::v), Dv::args<TypeParam>("TypeParam", &TypeParam::v),
                     Dv::args<Alias>("Alias", &Alias::v));
}

// The enumerations' values, written as constructors without argument.
constexpr auto json_enum(Tag<bool_op>) {
  // Unlike the records, enumerations use `Dv::info` without `qualified_names`, so their
  // constructor names are unqualified here.
  return Dv::json_enumeration<bool_op>(Dv::info(kUnit, "bool_op"), "And", "Or");
}
constexpr auto json_enum(Tag<operator_>) {
  // The Python operator type is spelled `operator_` in C++, but its description name is
  // "operator".
  return Dv::json_enumeration<operator_>(Dv::info(kUnit, "operator"), "Add", "Sub", "Mult", "MatMult", "Div", "Mod",
                                         "Pow", "LShift", "RShift", "BitOr", "BitXor", "BitAnd", "FloorDiv");
}
constexpr auto json_enum(Tag<unary_op>) {
  return Dv::json_enumeration<unary_op>(Dv::info(kUnit, "unary_op"), "Invert", "Not", "UAdd", "USub");
}
constexpr auto json_enum(Tag<cmpop>) {
  return Dv::json_enumeration<cmpop>(Dv::info(kUnit, "cmpop"), "Eq", "NotEq", "Lt", "LtE", "Gt", "GtE", "Is", "IsNot",
                                     "In", "NotIn");
}
constexpr auto json_enum(Tag<expr_context>) {
  return Dv::json_enumeration<expr_context>(Dv::info(kUnit, "expr_context"), "Load", "Store", "Del");
}

// The types that are not described publish their own equality and printer:
// the enumerations, the boxes and the two handles.
constexpr Dv::Ops<bool_op> derive_ops(Tag<bool_op>) {
  // Gives kit/derive the hand-written printer and equality of a type that has no description, so
  // derived code for records holding these types calls them.
  return {.unit = kUnit, .name = "bool_op", .pp = &pp_bool_op, .equal = &equal_bool_op};
}
constexpr Dv::Ops<operator_> derive_ops(Tag<operator_>) {
  return {.unit = kUnit, .name = "operator", .pp = &pp_operator, .equal = &equal_operator};
}
constexpr Dv::Ops<unary_op> derive_ops(Tag<unary_op>) {
  return {.unit = kUnit, .name = "unary_op", .pp = &pp_unary_op, .equal = &equal_unary_op};
}
constexpr Dv::Ops<cmpop> derive_ops(Tag<cmpop>) {
  return {.unit = kUnit, .name = "cmpop", .pp = &pp_cmpop, .equal = &equal_cmpop};
}
constexpr Dv::Ops<expr_context> derive_ops(Tag<expr_context>) {
  return {.unit = kUnit, .name = "expr_context", .pp = &pp_expr_context, .equal = &equal_expr_context};
}
// Handles are registered with their own printer and equality, so a handle inside a record goes
// through `pp_expr`/`equal_expr`, and those reach the node.
constexpr Dv::Ops<expr> derive_ops(Tag<expr>) {
  return {.unit = kUnit, .name = "expr", .pp = &pp_expr, .equal = &equal_expr};
}
constexpr Dv::Ops<stmt> derive_ops(Tag<stmt>) {
  return {.unit = kUnit, .name = "stmt", .pp = &pp_stmt, .equal = &equal_stmt};
}

namespace {
// Compares the boxed contents structurally, not the boxes' addresses.
template <class T>
bool equal_boxed(const boxed<T>& a, const boxed<T>& b) {
  return Dv::equal(a.get(), b.get());
}
template <class T>
void pp_boxed(formatter& f, const boxed<T>& x) {
  Dv::pp(f, x.get());
}
}  // namespace

// One Ops record serves every boxed type. All of them share the name "boxed".
template <class T>
constexpr Dv::Ops<boxed<T>> derive_ops(Tag<boxed<T>>) {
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
bool equal_expr(const expr& a, const expr& b) { return Dv::equal(a.node(), b.node()); }
bool equal_stmt(const stmt& a, const stmt& b) { return Dv::equal(a.node(), b.node()); }
// Each of these forwards to the equality derived from the matching description.
bool equal_alias(const alias& a, const alias& b) { return Dv::equal(a, b); }
bool equal_module_ast(const module_ast& a, const module_ast& b) { return Dv::equal(a, b); }
bool equal_keyword(const keyword& a, const keyword& b) { return Dv::equal(a, b); }
bool equal_constant_value(const constant_value& a, const constant_value& b) { return Dv::equal(a, b); }
bool equal_constant(const constant& a, const constant& b) { return Dv::equal(a, b); }
bool equal_bin_op(const bin_op& a, const bin_op& b) { return Dv::equal(a, b); }
bool equal_comprehension(const comprehension& a, const comprehension& b) { return Dv::equal(a, b); }
bool equal_list_comp(const list_comp& a, const list_comp& b) { return Dv::equal(a, b); }
bool equal_list_expr(const list_expr& a, const list_expr& b) { return Dv::equal(a, b); }
bool equal_tuple_expr(const tuple_expr& a, const tuple_expr& b) { return Dv::equal(a, b); }
bool equal_name_expr(const name_expr& a, const name_expr& b) { return Dv::equal(a, b); }
bool equal_attribute_expr(const attribute_expr& a, const attribute_expr& b) { return Dv::equal(a, b); }
bool equal_subscript_expr(const subscript_expr& a, const subscript_expr& b) { return Dv::equal(a, b); }
bool equal_call_expr(const call_expr& a, const call_expr& b) { return Dv::equal(a, b); }
bool equal_arg(const arg& a, const arg& b) { return Dv::equal(a, b); }
bool equal_arguments(const arguments& a, const arguments& b) { return Dv::equal(a, b); }
bool equal_lambda_expr(const lambda_expr& a, const lambda_expr& b) { return Dv::equal(a, b); }
bool equal_dict_expr(const dict_expr& a, const dict_expr& b) { return Dv::equal(a, b); }
bool equal_type_var(const type_var& a, const type_var& b) { return Dv::equal(a, b); }
bool equal_type_param(const type_param& a, const type_param& b) { return Dv::equal(a, b); }
bool equal_function_def_stmt(const function_def_stmt& a, const function_def_stmt& b) { return Dv::equal(a, b); }
bool equal_assign_stmt(const assign_stmt& a, const assign_stmt& b) { return Dv::equal(a, b); }
bool equal_ann_assign_stmt(const ann_assign_stmt& a, const ann_assign_stmt& b) { return Dv::equal(a, b); }
bool equal_class_def_stmt(const class_def_stmt& a, const class_def_stmt& b) { return Dv::equal(a, b); }
bool equal_ast(const ast& a, const ast& b) { return Dv::equal(a, b); }

// ===========================================================================
// JSON form
//
// The form follows from the descriptions above by the rules of
// kit/derive/json.hpp, and is read back by those of kit/derive/json_read.hpp;
// the handles and the boxes write and read their own.  It is written as
// events (see `orvanekit::json::Writer`): into a text writer for the output,
// into a `json::Value_builder` for the `*_to_yojson` values, or into nothing,
// to charge the node budget ahead of writing.  Each node of a kind with a
// handle costs its budget units when the walk passes it, except in a text
// writer: the driver charges the whole output before it writes a byte of it.
// Reading charges each node as it is built, like any other construction.

namespace {

// Takes every event and drops it.
struct Null_writer {
  // Each event handler does nothing. Walking a tree into this writer still runs every `json_write`
  // of a handle, and each of those charges the budget.
  void null() {}
  void bool_(bool) {}
  void int_(std::int64_t) {}
  void float_(double) {}
  void string(std::string_view) {}
  // List and object sizes are ignored too.
  void begin_list(std::size_t) {}
  void end_list() {}
  void begin_assoc(std::size_t) {}
  void key(std::string_view) {}
  void end_assoc() {}
};

// False only for the text writer. Null writers, value builders and event tapes all charge as they
// pass nodes.
template <class W>
constexpr bool charges_budget = !std::is_same_v<W, J::Writer>;

}  // namespace

// The forms that are not derived: a box is its content, and a handle its
// node, guarded against depth both ways and charged to the node budget: when
// written, as the walk passes it; when read, as it is built, once its
// children are.
template <class H>
concept node_handle = std::is_same_v<H, expr> || std::is_same_v<H, stmt>;

template <class W, class T>
void json_write(W& w, const boxed<T>& x) {
  Dv::write_json(w, x.get());
}
// Chosen over the derived form for `expr` and `stmt`, because the handle must be unwrapped to its
// node.
template <class W, node_handle H>
void json_write(W& w, const H& x) {
  // One guard per handle, so nesting depth is bounded while the write recurses.
  Depth_guard guard;
  // The units charged depend on which alternative the node holds. `node_units` picks them per
  // alternative.
  if constexpr (charges_budget<W>)
    Node_budget::charge(std::visit([](const auto& c) { return detail::node_units(c); }, x.node()));
  Dv::write_json(w, x.node());
}

// Reads the content as a plain `T` and boxes it only on success. On a refusal `out` stays empty,
// and the refusal is returned unchanged.
template <class T>
Dv::Json_refusal json_read(const J::t& j, std::optional<boxed<T>>& out) {
  std::optional<T> v;
  if (Dv::Json_refusal r = Dv::read_json(j, v)) return r;
  out.emplace(std::move(*v));
  return nullptr;
}
// A handle is read as its node's variant and then turned into a handle.
template <node_handle H>
Dv::Json_refusal json_read(const J::t& j, std::optional<H>& out) {
  Depth_guard guard;
  // `v` has the type of the variant the handle's `node()` returns.
  std::optional<std::remove_cvref_t<decltype(std::declval<const H&>().node())>> v;
  if (Dv::Json_refusal r = Dv::read_json(j, v)) return r;
  // The alternative is moved into the handle constructor for that alternative. Building the handle
  // is what charges the budget, once all of the children have already been read.
  out.emplace(std::visit([](auto&& c) { return H(std::move(c)); }, std::move(*v)));
  return nullptr;
}

namespace {

// Collects the events of a write into an in-memory JSON value, charging handles as they pass.
template <class T>
J::t build(const T& x) {
  J::Value_builder b;
  Dv::write_json(b, x);
  return b.take();
}

// Wraps the reader's outcome: the first refusal becomes an error result, and otherwise the read
// value is moved into an ok result.
template <class T>
result<T> read_result(const J::t& j) {
  std::optional<T> v;
  if (Dv::Json_refusal r = Dv::read_json(j, v)) return result<T>::error(r);
  return result<T>::ok(std::move(*v));
}

}  // namespace

// For every (name, type) pair in `ORVANEX_AST_TYPES`, defines `<name>_to_yojson` through `build`
// and `<name>_of_yojson` through `read_result`.
#define ORVANEX_AST_JSON(N, T)                                   \
  J::t N##_to_yojson(const T& x) { return build(x); }            \
  result<T> N##_of_yojson(const J::t& j) { return read_result<T>(j); }
ORVANEX_AST_TYPES(ORVANEX_AST_JSON)
#undef ORVANEX_AST_JSON

void write_statements(orvanekit::json::Writer& w, const std::vector<stmt>& statements) {
  // A text writer charges nothing, so the statements must already have been charged, as
  // `charge_statements` does. `finish` ends the document after the list.
  Dv::write_json(w, statements);
  w.finish();
}

// Runs the full write into a writer that drops every event. All it does is charge the node budget
// for the statements ahead of the text write.
void charge_statements(const std::vector<stmt>& statements) {
  Null_writer w;
  Dv::write_json(w, statements);
}

// Writes one statement without `finish`, so the caller still owns the rest of the document. Since
// `w` is a text writer, nothing is charged here.
void write_statement(orvanekit::json::Writer& w, const stmt& s) { Dv::write_json(w, s); }

// Recording into a tape is not a text write, so each node is charged as it is recorded.
void record_statement(orvanekit::json::Event_tape& tape, const stmt& s) { Dv::write_json(tape, s); }

// ===========================================================================
// Printing
//
// The printers follow from the descriptions by the layouts of
// kit/derive/print.hpp, with names qualified by "Ast_types.".  Written here:
// the enumerations' names, and `IfExp`, whose one argument is a tuple.

namespace {

using orvanekit::pp::Box;
using F = formatter;

// Index of an enumerator, taken from its underlying value.
template <class E>
constexpr std::size_t idx(E e) {
  return static_cast<std::size_t>(e);
}

// These tables are indexed by the enumerator's underlying value, so each entry must sit at its
// enumerator's position. Their sizes (2, 13, 4, 10, 3) match the name lists in `json_enum`.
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

// Prints the qualified name, such as "Ast_types.Or" for `Or`.
void pp_bool_op(F& f, const bool_op& x) { f.string(q_bool_op[idx(x)]); }
void pp_operator(F& f, const operator_& x) { f.string(q_operator[idx(x)]); }
void pp_unary_op(F& f, const unary_op& x) { f.string(q_unary_op[idx(x)]); }
void pp_cmpop(F& f, const cmpop& x) { f.string(q_cmpop[idx(x)]); }
void pp_expr_context(F& f, const expr_context& x) { f.string(q_expr_context[idx(x)]); }

// `IfExp` holds a tuple: one argument printed "(@[a,@ b,@ c@])", where the
// derived layout of three arguments would differ.
void pp_expr(F& f, const expr& x) {
  // Every alternative except `IfExp` takes the derived printer.
  const auto* c = x.get_if<IfExp>();
  if (c == nullptr) return Dv::pp(f, x.node());
  // Needed here because the three parts recurse through `pp_expr` directly, not through `Dv::pp`,
  // which would open the guard itself.
  Depth_guard guard;
  f.string("(");
  // The outer box indents broken lines by 2. A test `a`, body `b` and orelse `c` print as
  // "(Ast_types.IfExp (a, b, c))" when they fit on one line.
  f.open_box(Box::b, 2);
  f.string("Ast_types.IfExp");
  f.space();
  f.string("(");
  // An indent of 0 lines up the three parts of the tuple when the line breaks after a comma.
  f.open_box(Box::b, 0);
  pp_expr(f, c->v0);
  f.string(",");
  f.space();
  pp_expr(f, c->v1);
  f.string(",");
  f.space();
  pp_expr(f, c->v2);
  // Boxes close in reverse order of opening: the tuple's box first, then the constructor's.
  f.close_box();
  f.string(")");
  f.close_box();
  f.string(")");
}

// Statements have no special case, so this goes straight to the derived printer of the node.
void pp_stmt(F& f, const stmt& x) { Dv::pp(f, x.node()); }

// Each of these forwards to the printer derived from the matching description.
void pp_location(F& f, const location& x) { Dv::pp(f, x); }
void pp_alias(F& f, const alias& x) { Dv::pp(f, x); }
void pp_module_ast(F& f, const module_ast& x) { Dv::pp(f, x); }
void pp_keyword(F& f, const keyword& x) { Dv::pp(f, x); }
void pp_constant_value(F& f, const constant_value& x) { Dv::pp(f, x); }
void pp_constant(F& f, const constant& x) { Dv::pp(f, x); }
void pp_bin_op(F& f, const bin_op& x) { Dv::pp(f, x); }
void pp_comprehension(F& f, const comprehension& x) { Dv::pp(f, x); }
void pp_list_comp(F& f, const list_comp& x) { Dv::pp(f, x); }
void pp_list_expr(F& f, const list_expr& x) { Dv::pp(f, x); }
void pp_tuple_expr(F& f, const tuple_expr& x) { Dv::pp(f, x); }
void pp_name_expr(F& f, const name_expr& x) { Dv::pp(f, x); }
void pp_attribute_expr(F& f, const attribute_expr& x) { Dv::pp(f, x); }
void pp_subscript_expr(F& f, const subscript_expr& x) { Dv::pp(f, x); }
void pp_call_expr(F& f, const call_expr& x) { Dv::pp(f, x); }
void pp_arg(F& f, const arg& x) { Dv::pp(f, x); }
void pp_arguments(F& f, const arguments& x) { Dv::pp(f, x); }
void pp_lambda_expr(F& f, const lambda_expr& x) { Dv::pp(f, x); }
void pp_dict_expr(F& f, const dict_expr& x) { Dv::pp(f, x); }
void pp_type_var(F& f, const type_var& x) { Dv::pp(f, x); }
void pp_type_param(F& f, const type_param& x) { Dv::pp(f, x); }
void pp_function_def_stmt(F& f, const function_def_stmt& x) { Dv::pp(f, x); }
void pp_assign_stmt(F& f, const assign_stmt& x) { Dv::pp(f, x); }
void pp_ann_assign_stmt(F& f, const ann_assign_stmt& x) { Dv::pp(f, x); }
void pp_class_def_stmt(F& f, const class_def_stmt& x) { Dv::pp(f, x); }
void pp_ast(F& f, const ast& x) { Dv::pp(f, x); }

// Builds `show_<name>` from `pp_<name>`, rendering the value to a string.
#define ORVANEX_AST_SHOW(N, T) \
  std::string show_##N(const T& x) { return orvanekit::pp::show(pp_##N, x); }

// `location` gets a show function here, alongside those for the pairs in `ORVANEX_AST_TYPES`.
ORVANEX_AST_SHOW(location, location)
ORVANEX_AST_TYPES(ORVANEX_AST_SHOW)

#undef ORVANEX_AST_SHOW

}  // namespace orvanex::codegen::Ast_types
