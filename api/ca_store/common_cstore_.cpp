/*
 * Defines the statistics counters as a linear list of name/value pairs, and the library's log
 * source, built the first time it is asked for.
 */
#include "api/ca_store/common_cstore_.hpp"

#include <optional>

namespace orvanex::api::ca_store {

void stats::add(const std::string& name, std::int64_t n) {
  // Linear search over the pairs; fine for the few counters a store reports.
  for (auto& [k, v] : counters) {
    if (k == name) {
      v += n;
      return;
    }
  }
  // The first add of a name appends it, so counters keep first-seen order.
  counters.emplace_back(name, n);
}

std::int64_t stats::get(const std::string& name) const {
  for (const auto& [k, v] : counters)
    if (k == name) return v;
  return 0;
}

namespace Common_cstore_ {

orvanekit::log::Logs::src& log_src() {
  // Function-local static, so every caller shares one source.
  static orvanekit::log::Logs::src s("x.cstore", std::nullopt);
  return s;
}

}  // namespace Common_cstore_

}  // namespace orvanex::api::ca_store
