// Hash combiners: FNV-1 over machine words.
//
// Every hand-written hash of the vocabulary (identifiers, content names,
// builtin kinds, sub-anchors, type views, MIR nodes) is built from these with
// small integer constants per constructor.  Results are non-negative and below
// 2^62.  An integer enters byte by byte as its 63-bit two's-complement pattern,
// low byte first; combiners interleave their arguments byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace orvanex::api::Hash {

namespace detail {
inline constexpr std::uint64_t basis = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t prime = 0x100000001b3ULL;
inline constexpr std::uint64_t low62 = (std::uint64_t{1} << 62) - 1;

constexpr std::uint64_t step(std::uint64_t h, std::uint8_t byte) noexcept { return (h * prime) ^ byte; }
// Byte k of v taken modulo 2^63.
constexpr std::uint8_t byte_of(std::int64_t v, int k) noexcept {
  auto u = static_cast<std::uint64_t>(v) & ~(std::uint64_t{1} << 63);
  return static_cast<std::uint8_t>(u >> (8 * k));
}
constexpr std::int64_t finish(std::uint64_t h) noexcept { return static_cast<std::int64_t>(h & low62); }

template <class... I>
constexpr std::int64_t combine(I... a) noexcept {
  std::uint64_t h = basis;
  for (int k = 0; k < 8; ++k) ((h = step(h, byte_of(a, k))), ...);
  return finish(h);
}
}  // namespace detail

// FNV-1 of the first 129 bytes at most.
constexpr std::int64_t hash_string(std::string_view s) noexcept {
  std::uint64_t h = detail::basis;
  std::size_t n = s.size() < 129 ? s.size() : 129;
  for (std::size_t i = 0; i < n; ++i) h = detail::step(h, static_cast<std::uint8_t>(s[i]));
  return detail::finish(h);
}

constexpr std::int64_t hash_int(std::int64_t v) noexcept { return detail::combine(v); }
constexpr std::int64_t hash_bool(bool b) noexcept { return hash_int(b ? 1 : 2); }

constexpr std::int64_t combine2(std::int64_t a1, std::int64_t a2) noexcept { return detail::combine(a1, a2); }
constexpr std::int64_t combine3(std::int64_t a1, std::int64_t a2, std::int64_t a3) noexcept {
  return detail::combine(a1, a2, a3);
}
constexpr std::int64_t combine4(std::int64_t a1, std::int64_t a2, std::int64_t a3, std::int64_t a4) noexcept {
  return detail::combine(a1, a2, a3, a4);
}

// Any range (lists and arrays alike).
template <class F, class Range>
std::int64_t hash_list(F&& f, const Range& l) {
  std::int64_t acc = 66;
  for (const auto& x : l) acc = combine2(acc, f(x));
  return acc;
}

template <class F, class T>
std::int64_t hash_opt(F&& f, const std::optional<T>& o) {
  return o ? combine2(43, f(*o)) : 42;
}

// An iteration: `each(yield)` calls `yield(x)` for every element in order.
template <class F, class Each>
std::int64_t hash_iter(F&& f, Each&& each) {
  std::int64_t acc = 67;
  each([&](const auto& x) { acc = combine2(acc, f(x)); });
  return acc;
}

template <class F, class G, class A, class B>
std::int64_t hash_pair(F&& f, G&& g, const std::pair<A, B>& p) {
  return combine2(f(p.first), g(p.second));
}

}  // namespace orvanex::api::Hash
