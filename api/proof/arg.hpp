// The arguments of a proof rule: terms, types, integers, strings, lists,
// string-keyed dictionaries (keys may repeat, order kept) and sequents.
//
// Braxel: a constructor with one argument, index 0 to 6 in the order below;
// a dictionary is the array of its [key; value] pairs.  Printed in the
// one-argument constructor form: (A_int 3), (A_dict [("k", (A_int 1))]).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/common/companions.hpp"
#include "api/common/sequent.hpp"

namespace orvanex::api::proof::Arg {

template <class Tm, class Ty>
struct t;

template <class Tm, class Ty>
struct A_term {
  Tm x;
};
template <class Tm, class Ty>
struct A_ty {
  Ty x;
};
template <class Tm, class Ty>
struct A_int {
  std::int64_t n;
};
template <class Tm, class Ty>
struct A_string {
  std::string s;
};
template <class Tm, class Ty>
struct A_list {
  std::vector<t<Tm, Ty>> l;
};
template <class Tm, class Ty>
struct A_dict {
  std::vector<std::pair<std::string, t<Tm, Ty>>> d;
};
template <class Tm, class Ty>
struct A_seq {
  common::Sequent::t_poly<Tm> s;
};

template <class Tm, class Ty>
struct t : std::variant<A_term<Tm, Ty>, A_ty<Tm, Ty>, A_int<Tm, Ty>, A_string<Tm, Ty>, A_list<Tm, Ty>,
                        A_dict<Tm, Ty>, A_seq<Tm, Ty>> {
  using std::variant<A_term<Tm, Ty>, A_ty<Tm, Ty>, A_int<Tm, Ty>, A_string<Tm, Ty>, A_list<Tm, Ty>, A_dict<Tm, Ty>,
                     A_seq<Tm, Ty>>::variant;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t<Tm, Ty>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_proof__Arg", "t").loc("src/lib/proof/arg", 4, 0, 301).params("term", "ty"),
                 args<A_term<Tm, Ty>>("A_term", &A_term<Tm, Ty>::x), args<A_ty<Tm, Ty>>("A_ty", &A_ty<Tm, Ty>::x),
                 args<A_int<Tm, Ty>>("A_int", &A_int<Tm, Ty>::n),
                 args<A_string<Tm, Ty>>("A_string", &A_string<Tm, Ty>::s),
                 args<A_list<Tm, Ty>>("A_list", &A_list<Tm, Ty>::l),
                 args<A_dict<Tm, Ty>>("A_dict", &A_dict<Tm, Ty>::d),
                 args<A_seq<Tm, Ty>>("A_seq", arg(&A_seq<Tm, Ty>::s).as("Orvanex_api_common.Sequent.t_poly")));
}

ORVANEKIT_DERIVE_POLY_T(2, t)

// Registers t, once.
void init();

}  // namespace orvanex::api::proof::Arg
