// Dispatch on a variant by the names of its alternatives instead of their
// positions:
//
//     return orvanekit::common::match(v,
//         [](const Const& c) { ... },
//         [](const If& x) { ... },
//         [](const auto& other) { ... });   // the rest, when one rule fits them
//
// `v` is a std::variant or a class derived from one (the vocabulary's
// variants are).  Every alternative must be handled: a missing one is a
// compile error, as with std::visit.
#pragma once

#include <utility>
#include <variant>

namespace orvanekit::common {

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

namespace detail {
template <class... A>
const std::variant<A...>& as_variant(const std::variant<A...>& v) noexcept {
  return v;
}
template <class... A>
std::variant<A...>& as_variant(std::variant<A...>& v) noexcept {
  return v;
}
}  // namespace detail

template <class V, class... F>
decltype(auto) match(V&& v, F&&... f) {
  return std::visit(overloaded{std::forward<F>(f)...}, detail::as_variant(v));
}

}  // namespace orvanekit::common
