// Shared pieces of the store library: its log source ("x.cstore", silent
// until logging is set up), iterations, and the statistics value that stores
// add their own counts to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/logs/logs.hpp"

namespace orvanex::api::ca_store {

// An iteration: called with a function, it calls that function once per item.
template <class A>
using iter = std::function<void(const std::function<void(const A&)>&)>;

// Named counters, in the order they were first added.
struct stats {
  std::vector<std::pair<std::string, std::int64_t>> counters;

  // Adds n to the counter (a new counter starts at 0).
  void add(const std::string& name, std::int64_t n);
  // The counter's value, 0 when it was never added to.
  std::int64_t get(const std::string& name) const;
};

namespace Common_cstore_ {

// The store library's log source.
orvanekit::log::Logs::src& log_src();

}  // namespace Common_cstore_

}  // namespace orvanex::api::ca_store
