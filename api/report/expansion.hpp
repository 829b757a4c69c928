// A function expansion seen during proof search: the expanded function and
// the two sides of the expansion.  Braxel: [f_name; lhs; rhs].
#pragma once

#include "api/base/uid.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report::Expansion {

template <class Tm>
struct t {
  Uid::t f_name;
  Tm lhs;
  Tm rhs;
};

template <class Tm>
constexpr auto describe(orvanekit::derive::Tag<t<Tm>>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_report__Expansion", "t").params("term"),
                field("f_name", &t<Tm>::f_name).as("Orvanex_api.Uid.t"), field("lhs", &t<Tm>::lhs),
                field("rhs", &t<Tm>::rhs));
}

ORVANEKIT_DERIVE_POLY_T(1, t)

}  // namespace orvanex::api::report::Expansion
