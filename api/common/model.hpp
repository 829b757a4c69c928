// Models: interpretations of types, values of constants, finite tables of
// functions, two flags and a type substitution.
//
// Braxel: the model is the array [tys; consts; funs; representable;
// completed; ty_subst], every list an array and every pair a 2-item array;
// an interpretation `fi` is [fi_args; fi_ty_ret; fi_cases; fi_else];
// `Ty_finite` and `Ty_alias_unit` are constructors 0 and 1 with one argument.
#pragma once

#include <utility>
#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/applied_symbol.hpp"
#include "api/common/companions.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Model {

// ---- ty_def ----

template <class Term, class Ty>
struct Ty_finite {
  std::vector<Term> terms;
};
template <class Term, class Ty>
struct Ty_alias_unit {
  Ty ty;
};
template <class Term, class Ty>
struct ty_def : std::variant<Ty_finite<Term, Ty>, Ty_alias_unit<Term, Ty>> {
  using std::variant<Ty_finite<Term, Ty>, Ty_alias_unit<Term, Ty>>::variant;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<ty_def<Term, Ty>>) {
  using namespace orvanekit::derive;
  using F = Ty_finite<Term, Ty>;
  using A = Ty_alias_unit<Term, Ty>;
  return variant(info("Orvanex_api_common__Model", "ty_def").loc("src/lib/common/model", 1, 0, 271).params("term", "ty"),
                 args<F>("Ty_finite", &F::terms), args<A>("Ty_alias_unit", &A::ty));
}

// ---- fi ----

template <class Term, class Ty>
struct fi {
  std::vector<Var::t_poly<Ty>> fi_args;
  Ty fi_ty_ret;
  std::vector<std::pair<std::vector<Term>, Term>> fi_cases;
  Term fi_else;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<fi<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = fi<Term, Ty>;
  return record(info("Orvanex_api_common__Model", "fi").params("term", "ty"), field("fi_args", &T::fi_args),
                field("fi_ty_ret", &T::fi_ty_ret), field("fi_cases", &T::fi_cases), field("fi_else", &T::fi_else));
}

// ---- t_poly ----

template <class Term, class Ty>
struct t_poly {
  std::vector<std::pair<Ty, ty_def<Term, Ty>>> tys;
  std::vector<std::pair<Applied_symbol::t_poly<Ty>, Term>> consts;
  std::vector<std::pair<Applied_symbol::t_poly<Ty>, fi<Term, Ty>>> funs;
  bool representable = false;
  bool completed = false;
  std::vector<std::pair<Uid::t, Ty>> ty_subst;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Model", "t_poly").params("term", "ty"), field("tys", &T::tys),
                field("consts", &T::consts), field("funs", &T::funs), field("representable", &T::representable),
                field("completed", &T::completed), field("ty_subst", &T::ty_subst).as("Orvanex_api.Uid.t"));
}

ORVANEKIT_DERIVE_POLY_PP(2, ty_def, pp_ty_def, show_ty_def)
ORVANEKIT_DERIVE_POLY_EQ(2, ty_def, equal_ty_def)
ORVANEKIT_DERIVE_POLY_MAP(2, ty_def, map_ty_def, iter_ty_def)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, ty_def, ty_def_to_braxel, ty_def_of_braxel)

ORVANEKIT_DERIVE_POLY_PP(2, fi, pp_fi, show_fi)
ORVANEKIT_DERIVE_POLY_EQ(2, fi, equal_fi)
ORVANEKIT_DERIVE_POLY_MAP(2, fi, map_fi, iter_fi)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, fi, fi_to_braxel, fi_of_braxel)

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_EQ(2, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// Registers ty_def, fi and t_poly (three groups, in this order), once.
void init();

}  // namespace orvanex::api::common::Model
