// A rule instantiation seen during proof search: the assertion and the rule
// it came from.  Braxel: [assertion; from_rule].
#pragma once

#include "api/base/uid.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report::Instantiation {

template <class Tm>
struct t {
  Tm assertion;
  Uid::t from_rule;
};

template <class Tm>
constexpr auto describe(orvanekit::derive::Tag<t<Tm>>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_report__Instantiation", "t").params("term"), field("assertion", &t<Tm>::assertion),
                field("from_rule", &t<Tm>::from_rule).as("Orvanex_api.Uid.t"));
}

ORVANEKIT_DERIVE_POLY_T(1, t)

}  // namespace orvanex::api::report::Instantiation
