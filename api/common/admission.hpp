// Admission of a function definition: its measured subset and measure function.
//
// Braxel: the array [measured_subset; measure_fun], through the codec cells
// `to_braxel_ref` / `of_braxel_ref` (hints and database operations read the
// cells directly).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"

namespace orvanex::api::common::Admission {

struct t {
  std::vector<std::string> measured_subset;
  std::optional<Uid::t> measure_fun;
};

constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_common__Admission", "t"), field("measured_subset", &t::measured_subset),
                field("measure_fun", &t::measure_fun).as("Orvanex_api.Uid.t"));
}

void pp(Formatter& f, const t& a);
std::string show(const t& a);
bool equal(const t& a, const t& b);

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& a);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api_common__Admission", "t", &pp, &equal, nullptr, &to_braxel, &of_braxel};
}

// Fills the codec cells and registers t, once.
void init();

}  // namespace orvanex::api::common::Admission
