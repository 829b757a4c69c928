// The kit's result type (braxel/result.hpp: `Ok` of an A or `Error` of an E)
// as a field type of described types, through its own companions: printed
// "(Ok " value ")" or "(Error " value ")" as plain text, written and read as
// the constructor 0 or 1 with one argument, mapped and iterated on the
// alternative it holds, compared alternative by alternative.  Its parameters
// are A and E (one function each, success side first), not the wrappers
// Ok<A> and Error<E> of the variant it is.
//
// Registered under the kit's own name, "Util.result" from another unit; a
// declaration that spells it otherwise says so with `.as(..)`
// (`field("res", &T::res).as("Util_braxel.Result.t")` gives
// "(unit, string) Util_braxel.Result.t").
#pragma once

#include <string_view>
#include <tuple>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/braxel/result.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/hand.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::derive {

template <class A, class E>
struct Hand_result {
  using params = std::tuple<A, E>;
  static constexpr std::string_view unit = "Orvanekit_braxel__Util";
  static constexpr std::string_view name = "result";

  template <class V, class PA, class PE>
  static void print(pp::Formatter& f, const V& v, const PA& pp_ok, const PE& pp_err) {
    braxel::Util::pp(pp_ok, pp_err, f, v);
  }
  template <class V, class WA, class WE>
  static braxel::Immediate::t write(braxel::Encode::t& e, const V& v, const WA& w_ok, const WE& w_err) {
    return braxel::Util::to_braxel(w_ok, w_err, e, v);
  }
  template <class RA, class RE>
  static auto read(braxel::Decode::t& d, braxel::Types::offset o, const RA& r_ok, const RE& r_err) {
    return braxel::Util::of_braxel(r_ok, r_err, d, o);
  }
  template <class V, class FA, class FE>
  static auto map_with(const V& v, const FA& f_ok, const FE& f_err) {
    return braxel::Util::map(f_ok, f_err, v);
  }
  template <class V, class FA, class FE>
  static void iter_with(const V& v, const FA& f_ok, const FE& f_err) {
    braxel::Util::iter(f_ok, f_err, v);
  }
  template <class V, class EA, class EE>
  static bool equal(const V& a, const V& b, const EA& eq_ok, const EE& eq_err) {
    return braxel::Util::equal(eq_ok, eq_err, a, b);
  }
};

template <class A, class E>
Hand_result<A, E> derive_hand(Tag<braxel::Util::result<A, E>>);

}  // namespace orvanekit::derive
