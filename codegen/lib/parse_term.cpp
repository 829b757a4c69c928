/*
 * Converts a literal term into a pair of annotation and value by dispatching on its view:
 * constants, map chains, constructor applications, tuples and records. Nested parts go through
 * `convert`, which unwraps the result, so only the outermost call can return an error result and
 * deeper errors become failures. Each call to `parse` opens a depth guard, so deep nesting is
 * bounded. Lists are walked along their cons cells in a loop rather than by recursion. The same
 * checks a nested conversion would make are still applied, in the same order.
 */
#include "codegen/lib/parse_term.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <variant>

#include "api/base/const.hpp"
#include "kit/common/stack.hpp"

namespace orvanex::codegen::Parse_term {

namespace {

using Ast_types::expr;
using orvanekit::common::Depth_guard;
using orvanekit::common::fail;
using orvanekit::common::invalid_arg;
using Parse_common::Early_return;
namespace Mir_term = Parse_common::Mir_term;
namespace Mir_type = Parse_common::Mir_type;
namespace Const = orvanex::api::Const;
namespace Ty_view = orvanex::api::Ty_view;

using term = Mir_term::t;
using Constr = Ty_view::Constr<Mir_type::unit, Mir_type::var, Mir_type::t>;

// The views the converter reads.
using V_const = Mir_term::V::Const;
using V_apply = Mir_term::V::Apply;
using V_sym = Mir_term::V::Sym;
using V_construct = Mir_term::V::Construct;
using V_tuple = Mir_term::V::Tuple;
using V_record = Mir_term::V::Record;

expr constant(Ast_types::constant_value v) {
  return Ast_types::Constant{Ast_types::constant{std::move(v), std::nullopt}};
}

// The annotations of constants, one node each per thread: the elements of a
// long list share them.
enum class scalar { int_, str, bool_, float_ };
// The order of these names must match the order of `scalar`, since the enumerator's value is the
// index.
const expr& scalar_annot(scalar k) {
  static thread_local const expr names[] = {Ast::mk_name_expr("int"), Ast::mk_name_expr("str"),
                                            Ast::mk_name_expr("bool"), Ast::mk_name_expr("float")};
  return names[static_cast<int>(k)];
}

conversion ok_pair(scalar annot, Ast_types::constant_value v) { return {scalar_annot(annot), constant(std::move(v))}; }

// Null when the type's view is not a constructor.
const Constr* constr_of(const Mir_type::t& ty) { return std::get_if<Constr>(&ty.view()); }

// The annotation of a type: Name n, n[a] or n[a1, a2, ...].
expr annotation_of(const Mir_type::t& ty) {
  return Ast::type_annot_of_type_expr(Parse_common::parse_constr_to_type_annot(ty.view()).first);
}

// Declared ahead because the converters below recurse into it through `convert`.
conversion_result parse(const term& t);

// A nested conversion: its error result becomes a failure.
conversion convert(const term& t) { return Parse_common::unwrap(parse(t)); }

// Accepts only [-2^62, 2^62 - 1]: 2^62 raises Overflow while -2^62 passes. The fits_slong_p check
// comes first so that get_si is only called on a value it returns exactly.
std::int64_t native_int(const mpz_class& z) {
  constexpr long lo = -(1L << 62);
  constexpr long hi = (1L << 62) - 1;
  if (!z.fits_slong_p()) throw Overflow();
  long v = z.get_si();
  if (v < lo || v > hi) throw Overflow();
  return v;
}

conversion_result parse_const(const Const::t& c) {
  return std::visit(
      [&](const auto& k) -> conversion_result {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Const::Const_float>) {
          return conversion_result::ok(ok_pair(scalar::float_, Ast_types::Float{k.f}));
        } else if constexpr (std::is_same_v<K, Const::Const_string>) {
          return conversion_result::ok(ok_pair(scalar::str, Ast_types::String{k.s}));
        } else if constexpr (std::is_same_v<K, Const::Const_z>) {
          return conversion_result::ok(ok_pair(scalar::int_, Ast_types::Int{native_int(k.z)}));
        } else if constexpr (std::is_same_v<K, Const::Const_q>) {
          // Numerator and denominator are each rounded to a double and then divided, so for 1/4
          // this gives 1.0 / 4.0 = 0.25.
          double x = detail::nearest_double(k.q.num) / detail::nearest_double(k.q.den);
          return conversion_result::ok(ok_pair(scalar::float_, Ast_types::Float{x}));
        } else if constexpr (std::is_same_v<K, Const::Const_bool>) {
          return conversion_result::ok(ok_pair(scalar::bool_, Ast_types::Bool{k.b}));
        } else {
          // A returned error, not a failure, so the outermost caller can report it; under
          // `convert` it still becomes a Failure.
          return conversion_result::error("unhandled const " + Const::show(c));
        }
      },
      static_cast<const Const::t::variant&>(c));
}

// ---- Maps ----

conversion_result parse_map(const term& t, const V_apply& ap) {
  // Only Early_return is caught here, for terms that are not maps; the "Never: ..." failures below
  // propagate.
  try {
    const Constr* ty = constr_of(t->ty);
    if (ty == nullptr || ty->c.name() != "Map.t" || ty->args.size() != 2) throw Early_return("Non-map Apply term view");
    const Constr* k_ty = constr_of(ty->args[0]);
    const Constr* v_ty = constr_of(ty->args[1]);
    if (k_ty == nullptr || v_ty == nullptr) throw Early_return("Non-map Apply term view");
    // The annotation uses only the constructor names of the key and value types.
    expr annot = Ast::mk_defaultdict_type_annotation(k_ty->c.name(), v_ty->c.name());

    // Along the chain of Map.add' applications, outermost first, down to the
    // Map.const that gives the default.
    std::vector<std::pair<const term*, const term*>> bindings;
    // For Map.add' (Map.add' (Map.const 0) 1 10) 2 20 the loop collects (2, 20), then (1, 10),
    // then stops at Map.const with default 0.
    const term* f = &ap.f;
    const Mir_term::list_ref<term>* l = &ap.l;
    const term* dflt = nullptr;
    for (;;) {
      const auto* sym = std::get_if<V_sym>(&(*f)->view);
      // A head that is not a symbol has no name and falls to the final failure.
      const std::string* name = sym != nullptr ? &sym->s->sym.id.name() : nullptr;
      if (name != nullptr && *name == "Map.add'") {
        if (l->size() != 3) {
          char msg[96];
          std::snprintf(msg, sizeof msg, "Never: Map.add' should have exactly 3 terms in the l, but got %zu",
                        l->size());
          fail(msg);
        }
        bindings.emplace_back(&(*l)[1], &(*l)[2]);
        const auto* inner = std::get_if<V_apply>(&(*l)[0]->view);
        if (inner == nullptr) fail("Never: Map.add' first term should be Apply");
        f = &inner->f;
        l = &inner->l;
      } else if (name != nullptr && *name == "Map.const") {
        if (l->size() != 1) fail("Never: Map.const should have exactly 1 term in the l");
        dflt = &(*l)[0];
        break;
      } else {
        fail("Never: Map.add' or Map.const not found");
      }
    }

    // Conversion order is default, then every key, then every value, which decides which failure
    // is raised first. Only the values are kept; the annotations are dropped.
    expr default_value = convert(*dflt).value;
    // Insertion order: the innermost binding first.
    std::vector<expr> keys;
    keys.reserve(bindings.size());
    // Reversed, the example gives keys [1, 2] and values [10, 20].
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) keys.push_back(convert(*it->first).value);
    std::vector<expr> values;
    values.reserve(bindings.size());
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) values.push_back(convert(*it->second).value);
    return conversion_result::ok(
        {std::move(annot), Ast::mk_defaultdict_value(std::move(default_value), std::move(keys), std::move(values))});
  } catch (const Early_return& e) {
    return conversion_result::error(e.message());
  }
}

// ---- Constructor applications ----

std::vector<expr> convert_all(std::span<const term> ts) {
  // Keeps only the values; the elements' annotations are dropped.
  std::vector<expr> out;
  out.reserve(ts.size());
  for (const auto& a : ts) out.push_back(convert(a).value);
  return out;
}

// Only a constructor application whose type is named "list" counts as a further cell; any other
// tail is converted whole in one step.
bool is_list_cell(const term& t) {
  if (!std::holds_alternative<V_construct>(t->view)) return false;
  const Constr* c = constr_of(t->ty);
  return c != nullptr && c->c.name() == "list";
}

// A list: cons cells (two arguments, head and tail) ending in the empty list
// (no argument).  Walked along the tails in one pass; the heads are converted
// in order, each as deep as it goes.  The checks that a nested conversion
// of each tail would make on its way back (the head has an annotation, the
// tail is a list) are made innermost cell first, as they would be.
conversion parse_list(const term& t0) {
  // The heads' values (then the tail's elements), the first head's
  // annotation, and whether the last head and every head had one.
  std::vector<expr> elts;
  std::optional<expr> first_annot;
  bool last_annotated = false;
  bool all_annotated = true;
  std::optional<conversion> tail;
  const term* t = &t0;
  for (;;) {
    // std::get cannot fail: the first term comes from `parse_construct` with a construct view and
    // a type named "list", and the loop only advances to terms that pass `is_list_cell`.
    const auto& cell = std::get<V_construct>((*t)->view);
    const Constr& ty = *constr_of((*t)->ty);
    // A list type must have exactly one argument, its element type; the message lists every
    // argument type shown.
    if (ty.args.size() != 1) {
      std::string shown;
      for (std::size_t i = 0; i < ty.args.size(); ++i) {
        if (i > 0) shown += ", ";
        shown += Parse_common::show_type(ty.args[i]);
      }
      char head[96];
      std::snprintf(head, sizeof head, "Never: list should have only 1 arg, got %zu: ", ty.args.size());
      fail(head + shown);
    }
    // Nil ends the walk with an unannotated empty list; if the very first cell is Nil, the result
    // is that `[]` with no annotation.
    if (cell.args.empty()) {
      tail = conversion{std::nullopt, Ast::empty_list_expr()};
      break;
    }
    if (cell.args.size() != 2) {
      // The arguments are converted first, so their own failures come before this one.
      convert_all(cell.args);
      fail(cell.args.size() == 1 ? "Never: single element list for non-Nil"
                                 : "Never: more than 2 elements list for non-Nil");
    }
    conversion head = convert(cell.args[0]);
    last_annotated = head.annot.has_value();
    all_annotated = all_annotated && last_annotated;
    if (elts.empty()) first_annot = std::move(head.annot);
    elts.push_back(std::move(head.value));
    const term& next = cell.args[1];
    if (!is_list_cell(next)) {
      tail = convert(next);
      break;
    }
    t = &next;
  }
  // Reached only when the first cell is Nil, which returns the bare empty list.
  if (elts.empty()) return std::move(*tail);

  constexpr const char* no_annot = "No type annotation for the first list element";
  // The checks run innermost cell first: the last head's annotation, then that the tail is a list,
  // then every head. For [a; b] with only a unannotated, the third check raises.
  if (!last_annotated) invalid_arg(no_annot);
  const auto* tail_list = tail->value.get_if<Ast_types::List>();
  if (tail_list == nullptr) invalid_arg("cons_list_expr: tail is not a list expr");
  if (!all_annotated) invalid_arg(no_annot);

  elts.reserve(elts.size() + tail_list->v.elts.size());
  // The tail's elements (none for Nil) are copied after the heads, so [1; 2] ending in Nil gives
  // [1, 2].
  for (const auto& e : tail_list->v.elts) elts.push_back(e);
  expr annot = Ast_types::Subscript{
      Ast_types::subscript_expr{Ast::mk_name_expr("list"), std::move(*first_annot), Ast::mk_ctx()}};
  return {std::move(annot), Ast::list_of_exprs(std::move(elts))};
}

conversion parse_construct(const term& t, const V_construct& c) {
  if (const Constr* ty = constr_of(t->ty)) {
    const std::string& ty_name = ty->c.name();
    if (ty_name == "LChar.t") {
      if (!ty->args.empty()) fail("Never: LChar.t should have no args");
      // The character's constructor arguments are converted and handed to the builder as a list;
      // the result is annotated `str`.
      return {scalar_annot(scalar::str), Ast::char_expr_of_bool_list_expr(convert_all(c.args))};
    }
    if (ty_name == "list") return parse_list(t);
  }
  // Every other constructor is annotated from its type, and its arguments are converted even when
  // the constructor is named None.
  expr annot = annotation_of(t->ty);
  std::vector<expr> args = convert_all(c.args);
  const std::string& name = c.c->sym.id.name();
  // A constructor named None becomes the unit constant, and its converted arguments are dropped.
  if (name == "None") return {std::move(annot), constant(Ast_types::Unit{})};
  // Any other constructor becomes a dataclass value named after the constructor, with its
  // arguments in positional order.
  return {std::move(annot), Ast::mk_dataclass_value(name, std::move(args), {})};
}

// ---- Tuples and records ----

conversion parse_tuple(const V_tuple& tup) {
  std::vector<conversion> elts;
  elts.reserve(tup.l.size());
  // Every element is converted before any annotation is checked, so a conversion failure anywhere
  // comes before the missing-annotation error.
  for (const auto& e : tup.l) elts.push_back(convert(e));
  std::vector<expr> annots;
  std::vector<expr> values;
  annots.reserve(elts.size());
  values.reserve(elts.size());
  for (auto& e : elts) {
    if (!e.annot.has_value()) invalid_arg("Tuple element has no type annotation");
    annots.push_back(std::move(*e.annot));
    values.push_back(std::move(e.value));
  }
  return {Ast::tuple_annot_of_annots(std::move(annots)), Ast::tuple_of_exprs(std::move(values))};
}

conversion parse_record(const term& t, const V_record& rec) {
  const Constr* ty = constr_of(t->ty);
  if (ty == nullptr) fail("Never: ty should be a constr");
  expr annot = annotation_of(t->ty);
  std::vector<expr> values;
  values.reserve(rec.rows.size());
  // Field values are kept in row order and field names are dropped; the dataclass is named after
  // the record's type constructor.
  for (const auto& row : rec.rows) values.push_back(convert(row.second).value);
  return {std::move(annot), Ast::mk_dataclass_value(ty->c.name(), std::move(values), {})};
}

conversion_result parse(const term& t) {
  Depth_guard guard;
  const auto& v = t->view;
  if (const auto* c = std::get_if<V_const>(&v)) return parse_const(c->c);
  // Every Apply is taken as a map; `parse_map` returns the error for any other kind of Apply.
  if (const auto* ap = std::get_if<V_apply>(&v)) return parse_map(t, *ap);
  if (const auto* c = std::get_if<V_construct>(&v)) return conversion_result::ok(parse_construct(t, *c));
  if (const auto* tup = std::get_if<V_tuple>(&v)) return conversion_result::ok(parse_tuple(*tup));
  if (const auto* rec = std::get_if<V_record>(&v)) return conversion_result::ok(parse_record(t, *rec));
  return conversion_result::error("case other than const, construct, or apply");
}

}  // namespace

conversion_result parse_term(const term& t) { return parse(t); }

namespace detail {

// For 2^53 + 1 (54 bits, shift 0): m = 2^53 + 1, the round bit is 1, m becomes 2^52, it is even
// with no sticky bits, so the tie stays and the result is 2^52 * 2 = 2^53. For 2^54 + 1: shift 1,
// the sticky bit is set, the round bit is 0, and the result is 2^54.
double nearest_double(const mpz_class& z) {
  const int sign = mpz_sgn(z.get_mpz_t());
  if (sign == 0) return 0.0;
  const std::size_t bits = mpz_sizeinbase(z.get_mpz_t(), 2);
  // Up to 53 bits fit the mantissa, so get_d is exact.
  if (bits <= 53) return z.get_d();  // exact
  mpz_class mag = abs(z);
  // The top 54 bits: 53 of mantissa and the rounding bit; below them, whether
  // anything is set (sticky).
  const std::size_t shift = bits - 54;
  mpz_class top;
  mpz_fdiv_q_2exp(top.get_mpz_t(), mag.get_mpz_t(), shift);
  // mpz_scan1 gives the lowest set bit; if it lies below the shift, some discarded bit was set.
  const bool sticky = shift > 0 && mpz_scan1(mag.get_mpz_t(), 0) < shift;
  std::uint64_t m = mpz_get_ui(top.get_mpz_t());
  const bool round = (m & 1U) != 0;
  m >>= 1;
  // Rounds up when the round bit is set and either a lower bit is set or m is odd, which gives
  // ties to even; m can reach 2^53, which is still exact.
  if (round && (sticky || (m & 1U) != 0)) ++m;
  // m <= 2^53 and the exponent is at least 1: ldexp is exact or overflows to
  // infinity, as rounding to nearest would.
  const long exp = static_cast<long>(shift) + 1;
  // Exponents past 2000 are far beyond the double range, so HUGE_VAL is returned without narrowing
  // the exponent to int.
  double x = exp > 2000 ? HUGE_VAL : std::ldexp(static_cast<double>(m), static_cast<int>(exp));
  return sign < 0 ? -x : x;
}

}  // namespace detail

}  // namespace orvanex::codegen::Parse_term
