// Function definitions: name, type schema, parameters, body, clique, kind
// and hints.
//
// Braxel: `fun_kind` is constructor 0 with two booleans (Fun_defined),
// constructor 1 with the builtin function (Fun_builtin) or the immediate
// Cstor0 2 (Fun_opaque), through its codec cells; the definition is the
// array of its seven fields.  The printer shows the definition's name in
// backquotes ("f_name = `f/3`").
#pragma once

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/builtin.hpp"
#include "api/base/uid.hpp"
#include "api/base/uid_set.hpp"
#include "api/common/companions.hpp"
#include "api/common/hints.hpp"
#include "api/common/type_schema.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Fun_def {

// ---- fun_kind ----

struct Fun_defined {
  bool is_macro = false;
  bool from_lambda = false;
};
struct Fun_builtin {
  Builtin::Fun::t f;
};
struct Fun_opaque {};

struct fun_kind : std::variant<Fun_defined, Fun_builtin, Fun_opaque> {
  using variant::variant;
};

constexpr auto describe(orvanekit::derive::Tag<fun_kind>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_common__Fun_def", "fun_kind").loc("src/lib/common/fun_def", 2, 0, 210),
                 inline_record<Fun_defined>("Fun_defined", field("is_macro", &Fun_defined::is_macro),
                                            field("from_lambda", &Fun_defined::from_lambda)),
                 args<Fun_builtin>("Fun_builtin", arg(&Fun_builtin::f).as("Orvanex_api.Builtin.Fun.t")),
                 constant<Fun_opaque>("Fun_opaque"));
}

void pp_fun_kind(Formatter& f, const fun_kind& k);
std::string show_fun_kind(const fun_kind& k);
bool equal_fun_kind(const fun_kind& a, const fun_kind& b);

ORVANEKIT_DERIVE_CODEC(fun_kind)
Immediate fun_kind_to_braxel_impl(Encoder& e, const fun_kind& k);
fun_kind fun_kind_of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<fun_kind> derive_ops(orvanekit::derive::Tag<fun_kind>) {
  return {"Orvanex_api_common__Fun_def", "fun_kind", &pp_fun_kind, &equal_fun_kind, nullptr, &fun_kind_to_braxel,
          &fun_kind_of_braxel};
}

// ---- the definition's name ----

// An identifier that a definition prints between backquotes; in every other
// respect (equality, order, codecs) it is the identifier itself.
struct name_t : Uid::t {
  name_t(Uid::t u) : Uid::t(std::move(u)) {}  // NOLINT: any identifier names a definition
};

void pp_name_t(Formatter& f, const name_t& n);
bool equal_name_t(const name_t& a, const name_t& b);
int compare_name_t(const name_t& a, const name_t& b);
Immediate name_t_to_braxel(Encoder& e, const name_t& n);
name_t name_t_of_braxel(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<name_t> derive_ops(orvanekit::derive::Tag<name_t>) {
  return {"Orvanex_api__Uid", "t", &pp_name_t, &equal_name_t, &compare_name_t, &name_t_to_braxel, &name_t_of_braxel};
}

// ---- t_poly ----

template <class Term, class Ty>
struct t_poly {
  name_t f_name;
  Type_schema::t_poly<Ty> f_ty;
  std::vector<Var::t_poly<Ty>> f_args;
  Term f_body;
  std::optional<Clique::t> f_clique;
  fun_kind f_kind;
  Hints::t_poly<Term, Ty> f_hints;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Fun_def", "t_poly").params("term", "ty"),
                field("f_name", &T::f_name).as("Orvanex_api.Uid.t"), field("f_ty", &T::f_ty),
                field("f_args", &T::f_args), field("f_body", &T::f_body),
                field("f_clique", &T::f_clique).as("Orvanex_api.Clique.t"), field("f_kind", &T::f_kind),
                field("f_hints", &T::f_hints));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_EQ(2, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// The defined function's identifier.
template <class Term, class Ty>
const Uid::t& name(const t_poly<Term, Ty>& d) {
  return d.f_name;
}

// Fills the fun_kind cells and registers fun_kind and t_poly, once.
void init();

}  // namespace orvanex::api::common::Fun_def
