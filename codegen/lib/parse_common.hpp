// What the converters share: list utilities, the result of converting a term,
// the conversion of MIR types into Python type annotations, and the TypeVar
// definition of a type parameter.
//
// A MIR type becomes a `type_expr` (a name, or a name applied to arguments):
// type variables and type constructors keep their names, except the builtin
// ones that Python spells otherwise (string -> str, real -> float; see
// `Ast::builtin_type_names`).  Arrow and tuple types have no annotation here.
//
// Functions taking a type take its view (`ty.view()`).  Recursive walks open a
// depth guard per level, so a hostile, deeply nested type ends in
// `Stack_overflow`, never a crash.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api/base/uid.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "codegen/lib/ast.hpp"
#include "kit/common/exn.hpp"

namespace orvanex::codegen::Parse_common {

namespace Mir_term = orvanex::api::mir::Term;
namespace Mir_type = orvanex::api::mir::Type;
namespace Uid = orvanex::api::Uid;
using Ast_types::expr;
using Ast_types::stmt;

// Leaves a conversion early with a message that becomes its error result.
// Never escapes `Parse_term::parse_term`.
class Early_return : public orvanekit::common::Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override { return "Orvanex_codegen.Parse_common.Early_return"; }
};

// The text of a term view, sub-terms and types printed in their record form.
std::string show_term_view(const Mir_term::V::view& v);

// The text of a type for a failure message, as `Mir_type::show` writes it, but
// cut after `k_shown_type_limit` bytes and then ending in "...": a type with
// shared parts can stand for a tree far larger than the artifact.
inline constexpr std::size_t k_shown_type_limit = std::size_t{1} << 16;
std::string show_type(const Mir_type::t& ty);

// ---- Lists ----

template <class A, class B, class C>
std::tuple<std::vector<A>, std::vector<B>, std::vector<C>> unzip3(const std::vector<std::tuple<A, B, C>>& l) {
  std::tuple<std::vector<A>, std::vector<B>, std::vector<C>> out;
  auto& [as, bs, cs] = out;
  as.reserve(l.size());
  bs.reserve(l.size());
  cs.reserve(l.size());
  for (const auto& [a, b, c] : l) {
    as.push_back(a);
    bs.push_back(b);
    cs.push_back(c);
  }
  return out;
}

// Lists of different lengths raise Invalid_argument "zip3" ("zip5").
template <class A, class B, class C>
std::vector<std::tuple<A, B, C>> zip3(const std::vector<A>& as, const std::vector<B>& bs, const std::vector<C>& cs) {
  if (as.size() != bs.size() || as.size() != cs.size()) orvanekit::common::invalid_arg("zip3");
  std::vector<std::tuple<A, B, C>> out;
  out.reserve(as.size());
  for (std::size_t i = 0; i < as.size(); ++i) out.emplace_back(as[i], bs[i], cs[i]);
  return out;
}

template <class A, class B, class C, class D, class E>
std::vector<std::tuple<A, B, C, D, E>> zip5(const std::vector<A>& as, const std::vector<B>& bs,
                                            const std::vector<C>& cs, const std::vector<D>& ds,
                                            const std::vector<E>& es) {
  const std::size_t n = as.size();
  if (bs.size() != n || cs.size() != n || ds.size() != n || es.size() != n) orvanekit::common::invalid_arg("zip5");
  std::vector<std::tuple<A, B, C, D, E>> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.emplace_back(as[i], bs[i], cs[i], ds[i], es[i]);
  return out;
}

// ---- Conversion results ----

// A converted term: its annotation (absent only for the empty list) and its
// value.
struct conversion {
  std::optional<expr> annot;
  expr value;
};
// Success with a conversion, or an error with a message.
using conversion_result = Ast_types::result<conversion>;

// The success value; an error with message m raises Failure m.
template <class T>
T unwrap(Ast_types::result<T> r) {
  if (!r.is_ok()) orvanekit::common::fail(r.error());
  return std::move(r.value());
}

// ---- Types to annotations ----

// The older form: a chain of constructors with at most one argument each, as
// the list of its names outermost first (builtin names mapped), with the
// type variable that ends it, if any.  A constructor with two or more
// arguments prints each argument type on standard output, one per line, then
// raises Failure "Never(parse_constr_to_type_annot): expected Constr with 0 or
// 1 args"; an arrow or a tuple raises Failure "parse_constr_to_type_annot:
// expected Constr or Var".
std::pair<std::vector<std::string>, std::vector<Uid::t>> parse_constr_to_type_annot_(const Mir_type::view& v);

// The type as a `type_expr` (builtin names mapped, at every level) and the
// type variables it mentions, each once, in the order of their last
// occurrence.  An arrow or a tuple anywhere raises Failure
// "parse_constr_to_type_annot: expected Constr or Var".
std::pair<Ast::type_expr, std::vector<Uid::t>> parse_constr_to_type_annot(const Mir_type::view& v);

// `name = TypeVar("name")`.
stmt type_var_def_of_uid(const Uid::t& v);

// The head constructor names along a chain of arrows, the result type's last:
// int -> bool -> t gives [int; bool; t].  An argument that is not a
// constructor raises Failure "Never: left of arrow type view should be a
// constr"; a result that is a variable or a tuple raises Failure "Never: arrow
// type view should be either a constr or an arrow".
std::vector<std::string> unpack_arrows(const Mir_type::view& v);

// The Python name of a MIR builtin type name; other names unchanged.
std::string python_type_name(const std::string& name);

}  // namespace orvanex::codegen::Parse_common
