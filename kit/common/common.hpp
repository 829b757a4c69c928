// The common library beneath the kit: a continuation-binding helper, formatted
// strings, a list printer, and (through the headers it includes) the shared
// tables, maps and sets and the process name.
#pragma once

#include "kit/common/containers.hpp"
#include "kit/common/process.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::common {

// Continuation-passing binding: `let_at(f, body)` calls f with the body, the
// body being a function of the value f hands it.  E.g.
//   let_at(with_lock, [&](Lock& l) { ... })
template <class F, class Body>
decltype(auto) let_at(F&& f, Body&& body) {
  return std::forward<F>(f)(std::forward<Body>(body));
}

// Formatted printing into a new string, in the printers' format language.
using pp::spf;

// The items in order with a break hint of one space between two consecutive
// items; no other separator and no box.
template <class Range, class Item>
void pp_list_sp(const Item& item, pp::Formatter& f, const Range& xs) {
  bool first = true;
  for (const auto& x : xs) {
    if (!first) f.space();
    first = false;
    item(f, x);
  }
}

// The same as a printer of ranges, for "%a".
template <class Item>
auto pp_list_sp(Item item) {
  return [item = std::move(item)](pp::Formatter& f, const auto& xs) { pp_list_sp(item, f, xs); };
}

}  // namespace orvanekit::common
