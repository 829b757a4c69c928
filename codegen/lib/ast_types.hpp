// The Python syntax tree that the code generator builds and writes out.
//
// Node kinds, constructor names and field names follow Python's own abstract
// syntax grammar (a subset of it).  Every node is immutable once built.  The two
// recursive kinds, `expr` and `stmt`, are handles around a shared, immutable
// node, so a subtree may be shared by many parents at no cost; every other type
// is a plain value.  A handle is one pointer, and its node keeps its own count
// of handles (one allocation per node, nothing in front of it); handles may be
// copied and dropped from several threads at once.  A variant is a
// `std::variant` of one struct per constructor, in declaration order; an
// enumeration is an `enum class`.
//
// Each type `T` of the recursive group has five operations: `pp_T`, `show_T`,
// `equal_T`, `T_to_yojson` and `T_of_yojson`.  `location` has `pp_location` and
// `show_location` only.
//
// Dropping the last reference to a very deep tree (a million nested calls) is
// safe: node destruction runs iteratively, never recursing through children.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "codegen/lib/node_budget.hpp"
#include "kit/common/opt_box.hpp"
#include "kit/json/event_tape.hpp"
#include "kit/json/json.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::codegen::Ast_types {

struct expr_node;
struct stmt_node;

namespace detail {
// Deletes a node whose last handle is gone, without recursing into the nodes
// it owns: while one drop runs on a thread, a child whose last handle goes
// with its parent is queued and deleted by the same loop, so a deep tree costs
// no deep stack.
void drop_last(const expr_node* n) noexcept;
void drop_last(const stmt_node* n) noexcept;

// The count of the handles to one node.  Copying a handle only needs the
// count to rise (relaxed); dropping one releases what its thread did with the
// node, and the drop that ends the count acquires all of that before the node
// is deleted.  A count that climbs past `kSaturatedFrom` (billions of handles
// to one node) is pinned at `kSaturated` and never falls again: the node is
// kept to the end of the process rather than the count wrapping round.
class Handle_count {
 public:
  Handle_count() = default;
  Handle_count(const Handle_count&) = delete;
  Handle_count& operator=(const Handle_count&) = delete;

  void retain() const noexcept {
    if (n_.fetch_add(1, std::memory_order_relaxed) >= kSaturatedFrom) [[unlikely]]
      n_.store(kSaturated, std::memory_order_relaxed);
  }
  // True when the handle dropped was the last one: the node is the caller's
  // to delete.
  bool release() const noexcept {
    // The only handle left is the one being dropped: no other thread can
    // copy it now, so the count needs no atomic update.
    if (n_.load(std::memory_order_acquire) == 1) return true;
    const std::uint32_t before = n_.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) return true;
    if (before >= kSaturatedFrom) [[unlikely]]
      n_.store(kSaturated, std::memory_order_relaxed);
    return false;
  }

  // Past this many handles the count stops counting: far beyond any real
  // sharing, and far enough below 2^32 that threads racing past it cannot wrap.
  static constexpr std::uint32_t kSaturatedFrom = std::uint32_t{1} << 31;
  // Where a stopped count stays: 2^30 away from both 0 and the wrap.
  static constexpr std::uint32_t kSaturated = std::uint32_t{3} << 30;

 private:
  mutable std::atomic<std::uint32_t> n_{1};
};
}  // namespace detail

// An immutable value kept on the heap behind a shared handle.  The two large
// constructors (`Lambda`, `FunctionDef`) hold their record this way, so that
// they do not widen every node of their kind: a node is as large as its
// largest constructor.  Reads go through `->`, `get()` or the conversion to
// `const T&`.
template <class T>
class boxed {
 public:
  boxed(T v) : p_(std::make_shared<const T>(std::move(v))) {}  // NOLINT: implicit on purpose
  const T& get() const { return *p_; }
  operator const T&() const { return *p_; }  // NOLINT
  const T* operator->() const { return p_.get(); }

 private:
  std::shared_ptr<const T> p_;
};

// The constructors of `expr` and `stmt`, defined below.
struct Constant;
struct BoolOp;
struct BinOp;
struct UnaryOp;
struct IfExp;
struct Set;
struct ListComp;
struct List;
struct Tuple;
struct Name;
struct Attribute;
struct Subscript;
struct Call;
struct Lambda;
struct Dict;
struct Compare;
struct FunctionDef;
struct Assign;
struct AnnAssign;
struct ClassDef;
struct Assert;
struct Import;
struct ImportFrom;
struct ExprStmt;
struct Pass;

template <class C>
concept expr_constructor =
    std::is_same_v<C, Constant> || std::is_same_v<C, BoolOp> || std::is_same_v<C, BinOp> ||
    std::is_same_v<C, UnaryOp> || std::is_same_v<C, IfExp> || std::is_same_v<C, Set> || std::is_same_v<C, ListComp> ||
    std::is_same_v<C, List> || std::is_same_v<C, Tuple> || std::is_same_v<C, Name> || std::is_same_v<C, Attribute> ||
    std::is_same_v<C, Subscript> || std::is_same_v<C, Call> || std::is_same_v<C, Lambda> || std::is_same_v<C, Dict> ||
    std::is_same_v<C, Compare>;

template <class C>
concept stmt_constructor = std::is_same_v<C, FunctionDef> || std::is_same_v<C, Assign> ||
                           std::is_same_v<C, AnnAssign> || std::is_same_v<C, ClassDef> || std::is_same_v<C, Assert> ||
                           std::is_same_v<C, Import> || std::is_same_v<C, ImportFrom> ||
                           std::is_same_v<C, ExprStmt> || std::is_same_v<C, Pass>;

// ---------------------------------------------------------------------------
// Handles

// A Python expression.  Built from any constructor struct of `expr_node::variant`:
//   expr e = Name{{"x", expr_context::Load}};
class expr {
 public:
  template <class C>
    requires expr_constructor<std::remove_cvref_t<C>>
  expr(C&& c);  // defined after `expr_node`, like the members below
  expr(const expr& o) noexcept;
  expr(expr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  expr& operator=(const expr& o) noexcept;
  expr& operator=(expr&& o) noexcept;
  ~expr();

  // The constructor this node was built with.
  const auto& node() const;
  std::size_t index() const;
  template <class C>
  const C* get_if() const;

 private:
  const expr_node* p_;  // null once moved from
};

// A Python statement.  Built from any constructor struct of `stmt_node::variant`.
class stmt {
 public:
  template <class C>
    requires stmt_constructor<std::remove_cvref_t<C>>
  stmt(C&& c);
  stmt(const stmt& o) noexcept;
  stmt(stmt&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  stmt& operator=(const stmt& o) noexcept;
  stmt& operator=(stmt&& o) noexcept;
  ~stmt();

  const auto& node() const;
  std::size_t index() const;
  template <class C>
  const C* get_if() const;

 private:
  const stmt_node* p_;  // null once moved from
};

// ---------------------------------------------------------------------------
// Enumerations

enum class bool_op { And, Or };
enum class operator_ { Add, Sub, Mult, MatMult, Div, Mod, Pow, LShift, RShift, BitOr, BitXor, BitAnd, FloorDiv };
enum class unary_op { Invert, Not, UAdd, USub };
enum class cmpop { Eq, NotEq, Lt, LtE, Gt, GtE, Is, IsNot, In, NotIn };
enum class expr_context { Load, Store, Del };

// ---------------------------------------------------------------------------
// Records and variants

// A source position.  Not part of any node.
struct location {
  std::int64_t lineno;
  std::int64_t col_offset;
  std::optional<std::int64_t> end_lineno;
  std::optional<std::int64_t> end_col_offset;
};

// One imported name of an import statement.
struct alias {
  std::string name;
  std::optional<std::string> asname;
};

struct module_ast {
  std::vector<stmt> body;
};

// A keyword argument of a call or a class definition (`arg` absent for `**value`).
struct keyword {
  std::optional<std::string> arg;
  expr value;
};

// constant_value
struct Unit {};
struct String {
  std::string v;
};
struct Bytes {
  std::string v;
};
struct Bool {
  bool v;
};
struct Int {
  std::int64_t v;
};
struct Float {
  double v;
};
using constant_value = std::variant<Unit, String, Bytes, Bool, Int, Float>;

// `kind` is rare ("u" at most), so it is held out of line and a constant
// node stays small.
struct constant {
  constant_value value;
  orvanekit::common::Opt_box<std::string> kind;
};

struct bin_op {
  expr left;
  operator_ op;
  expr right;
};

// One "for" clause of a comprehension.
struct comprehension {
  expr target;
  expr iter;
  std::vector<expr> ifs;
  std::int64_t is_async;
};

struct list_comp {
  expr elt;
  std::vector<comprehension> generators;
};

struct list_expr {
  std::vector<expr> elts;
  expr_context ctx;
};

struct tuple_expr {
  std::vector<expr> elts;
  expr_context ctx;
  std::vector<expr> dims;
};

struct name_expr {
  std::string id;
  expr_context ctx;
};

struct attribute_expr {
  expr value;
  std::string attr;
  expr_context ctx;
};

struct subscript_expr {
  expr value;
  expr slice;
  expr_context ctx;
};

struct call_expr {
  expr func;
  std::vector<expr> args;
  std::vector<keyword> keywords;
};

// A parameter.
struct arg {
  std::string arg;
  std::optional<expr> annotation;
  std::optional<std::string> type_comment;
};

// The parameter list of a function or lambda.
struct arguments {
  std::vector<arg> posonlyargs;
  std::vector<arg> args;
  std::optional<arg> vararg;
  std::vector<arg> kwonlyargs;
  std::vector<std::optional<expr>> kw_defaults;
  std::optional<arg> kwarg;
  std::vector<expr> defaults;
};

struct lambda_expr {
  arguments args;
  expr body;
};

// An absent key stands for a `**value` unpacking at that position.
struct dict_expr {
  std::vector<std::optional<expr>> keys;
  std::vector<expr> values;
};

// expr constructors
struct Constant {
  constant v;
};
struct BoolOp {
  bool_op v;
};
struct BinOp {
  bin_op v;
};
struct UnaryOp {
  unary_op v;
};
struct IfExp {
  expr v0, v1, v2;
};
struct Set {
  std::vector<expr> v;
};
struct ListComp {
  list_comp v;
};
struct List {
  list_expr v;
};
struct Tuple {
  tuple_expr v;
};
struct Name {
  name_expr v;
};
struct Attribute {
  attribute_expr v;
};
struct Subscript {
  subscript_expr v;
};
struct Call {
  call_expr v;
};
struct Lambda {
  boxed<lambda_expr> v;
};
struct Dict {
  dict_expr v;
};
struct Compare {
  expr left;
  std::vector<cmpop> ops;
  std::vector<expr> comparators;
};

// A node: its constructor, and the count of its handles, which sits in the
// variant's tail padding (after its one-byte index) and so costs no room.
struct expr_node {
  using variant = std::variant<Constant, BoolOp, BinOp, UnaryOp, IfExp, Set, ListComp, List, Tuple, Name, Attribute,
                               Subscript, Call, Lambda, Dict, Compare>;
  [[no_unique_address]] variant v;
  detail::Handle_count handles;
};

// type_param and type_var
struct type_var {
  std::string name;
  std::optional<expr> bound;
  std::optional<expr> default_value;
};

struct TypeVar {
  type_var v;
};
struct ParamSepc {
  std::string name;
  std::optional<expr> default_value;
};
struct TypeVarTuple {
  std::string name;
  std::optional<expr> default_value;
};
using type_param = std::variant<TypeVar, ParamSepc, TypeVarTuple>;

// Statement records
struct function_def_stmt {
  std::string name;
  arguments args;
  std::vector<stmt> body;
  std::vector<expr> decorator_list;
  std::optional<expr> returns;
  std::optional<std::string> type_comment;
  std::vector<type_param> type_params;
};

struct assign_stmt {
  std::vector<expr> targets;
  expr value;
  std::optional<std::string> type_comment;
};

struct ann_assign_stmt {
  expr target;
  expr annotation;
  std::optional<expr> value;
  std::int64_t simple;
};

struct class_def_stmt {
  std::string name;
  std::vector<expr> bases;
  std::vector<keyword> keywords;
  std::vector<stmt> body;
  std::vector<expr> decorator_list;
};

// stmt constructors
struct FunctionDef {
  boxed<function_def_stmt> v;
};
struct Assign {
  assign_stmt v;
};
struct AnnAssign {
  ann_assign_stmt v;
};
struct ClassDef {
  class_def_stmt v;
};
struct Assert {
  expr test;
  std::optional<expr> msg;
};
struct Import {
  std::vector<alias> names;
};
struct ImportFrom {
  std::vector<alias> names;
};
struct ExprStmt {
  expr value;
};
struct Pass {};

struct stmt_node {
  using variant = std::variant<FunctionDef, Assign, AnnAssign, ClassDef, Assert, Import, ImportFrom, ExprStmt, Pass>;
  [[no_unique_address]] variant v;
  detail::Handle_count handles;
};

// ast: a node of one of seven kinds
struct Keyword {
  keyword v;
};
struct Expr {
  expr v;
};
struct Module {
  module_ast v;
};
struct Arguments {
  arguments v;
};
struct Arg {
  arg v;
};
struct TypeParam {
  type_param v;
};
struct Alias {
  alias v;
};
using ast = std::variant<Keyword, Expr, Module, Arguments, Arg, TypeParam, Alias>;

// ---------------------------------------------------------------------------
// Budget units of a node: one, plus its own texts (see `Node_budget`).

namespace detail {
template <class C>
std::int64_t node_units(const C& c) {
  std::size_t bytes = 0;
  if constexpr (std::is_same_v<C, Constant>) {
    if (const auto* s = std::get_if<String>(&c.v.value)) bytes = s->v.size();
    else if (const auto* b = std::get_if<Bytes>(&c.v.value)) bytes = b->v.size();
  } else if constexpr (std::is_same_v<C, Name>) {
    bytes = c.v.id.size();
  } else if constexpr (std::is_same_v<C, Attribute>) {
    bytes = c.v.attr.size();
  } else if constexpr (std::is_same_v<C, Call>) {
    for (const auto& k : c.v.keywords) bytes += k.arg ? k.arg->size() : 0;
  } else if constexpr (std::is_same_v<C, FunctionDef>) {
    bytes = c.v->name.size();
  } else if constexpr (std::is_same_v<C, ClassDef>) {
    bytes = c.v.name.size();
  }
  return 1 + Node_budget::text_units(bytes);
}
}  // namespace detail

// ---------------------------------------------------------------------------
// Handle members

template <class C>
  requires expr_constructor<std::remove_cvref_t<C>>
expr::expr(C&& c)
    : p_((Node_budget::charge(detail::node_units(c)),
          new expr_node{expr_node::variant(std::in_place_type<std::remove_cvref_t<C>>, std::forward<C>(c)), {}})) {}
inline expr::expr(const expr& o) noexcept : p_(o.p_) {
  if (p_) p_->handles.retain();
}
inline expr& expr::operator=(const expr& o) noexcept {
  expr old(o);
  std::swap(p_, old.p_);
  return *this;
}
inline expr& expr::operator=(expr&& o) noexcept {
  expr old(std::move(o));
  std::swap(p_, old.p_);
  return *this;
}
inline expr::~expr() {
  if (p_ && p_->handles.release()) detail::drop_last(p_);
}
inline const auto& expr::node() const { return p_->v; }
inline std::size_t expr::index() const { return p_->v.index(); }
template <class C>
const C* expr::get_if() const {
  return std::get_if<C>(&p_->v);
}

template <class C>
  requires stmt_constructor<std::remove_cvref_t<C>>
stmt::stmt(C&& c)
    : p_((Node_budget::charge(detail::node_units(c)),
          new stmt_node{stmt_node::variant(std::in_place_type<std::remove_cvref_t<C>>, std::forward<C>(c)), {}})) {}
inline stmt::stmt(const stmt& o) noexcept : p_(o.p_) {
  if (p_) p_->handles.retain();
}
inline stmt& stmt::operator=(const stmt& o) noexcept {
  stmt old(o);
  std::swap(p_, old.p_);
  return *this;
}
inline stmt& stmt::operator=(stmt&& o) noexcept {
  stmt old(std::move(o));
  std::swap(p_, old.p_);
  return *this;
}
inline stmt::~stmt() {
  if (p_ && p_->handles.release()) detail::drop_last(p_);
}
inline const auto& stmt::node() const { return p_->v; }
inline std::size_t stmt::index() const { return p_->v.index(); }
template <class C>
const C* stmt::get_if() const {
  return std::get_if<C>(&p_->v);
}

// ---------------------------------------------------------------------------
// Reading results: the node, or the text of the refusal.

template <class T>
class result {
 public:
  static result ok(T v) { return result(std::move(v)); }
  static result error(std::string e) {
    result r;
    r.error_ = std::move(e);
    return r;
  }
  bool is_ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  result() = default;
  explicit result(T v) : value_(std::move(v)) {}
  std::optional<T> value_;
  std::string error_;
};

using json = orvanekit::json::t;
using formatter = orvanekit::pp::Formatter;

// ---------------------------------------------------------------------------
// Operations

// The types of the recursive group, as X(name, type): the operations of
// `type` are named after `name`.  Also the list that ast_types.cpp defines
// them from.
#define ORVANEX_AST_TYPES(X)                                                                                        \
  X(ast, ast) X(alias, alias) X(module_ast, module_ast) X(keyword, keyword) X(expr, expr) X(constant, constant)     \
  X(constant_value, constant_value) X(bool_op, bool_op) X(bin_op, bin_op) X(operator, operator_)                    \
  X(unary_op, unary_op) X(cmpop, cmpop) X(comprehension, comprehension) X(list_comp, list_comp)                     \
  X(expr_context, expr_context) X(list_expr, list_expr) X(tuple_expr, tuple_expr) X(name_expr, name_expr)           \
  X(attribute_expr, attribute_expr) X(subscript_expr, subscript_expr) X(call_expr, call_expr)                       \
  X(lambda_expr, lambda_expr) X(dict_expr, dict_expr) X(stmt, stmt) X(function_def_stmt, function_def_stmt)         \
  X(assign_stmt, assign_stmt) X(ann_assign_stmt, ann_assign_stmt) X(class_def_stmt, class_def_stmt)                \
  X(arguments, arguments) X(arg, arg) X(type_param, type_param) X(type_var, type_var)

#define ORVANEX_AST_TYPE_OPS(N, T)         \
  void pp_##N(formatter& fmt, const T& x); \
  std::string show_##N(const T& x);        \
  bool equal_##N(const T& a, const T& b);  \
  json N##_to_yojson(const T& x);          \
  result<T> N##_of_yojson(const json& j);
ORVANEX_AST_TYPES(ORVANEX_AST_TYPE_OPS)
#undef ORVANEX_AST_TYPE_OPS

// The JSON array of the statements' forms (what `stmt_to_yojson` makes of
// each), written straight into `w` and finished; no value tree is built.
// Nothing is charged to the node budget.
void write_statements(orvanekit::json::Writer& w, const std::vector<stmt>& statements);
// Charges the node budget of this thread as turning the statements into JSON
// would, without writing anything: the check that `write_statements` skips.
void charge_statements(const std::vector<stmt>& statements);
// One statement's form, as `write_statements` writes each: into `w`, nothing
// charged and nothing finished; or recorded into `tape`, each node charged to
// the node budget of this thread as `charge_statements` charges it.
void write_statement(orvanekit::json::Writer& w, const stmt& s);
void record_statement(orvanekit::json::Event_tape& tape, const stmt& s);

void pp_location(formatter& fmt, const location& x);
std::string show_location(const location& x);


}  // namespace orvanex::codegen::Ast_types
