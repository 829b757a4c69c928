// The sharing cache: writers that write each distinct value once per encoder.
//
// A writer wrapped with `with_cache` remembers, in the encoder's sharing
// table, the immediate it returned for every value; an equal value given
// again gets the remembered immediate and nothing is written.  For a compound
// that immediate is the `Pointer` to the first copy, so the buffer holds a DAG.
// A string or blob longer than `max_string_size` bytes is written on its own
// the first time and pointed to afterwards; shorter ones stay immediates.
//
// Equality is the one the cache key was made with.  The default for floating
// point values compares bit patterns (so 0.0 and -0.0 stay distinct and a NaN
// equals itself); types holding floats should build their equality on
// `float_bits_equal` for the same reason.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "kit/braxel/encode.hpp"

namespace orvanekit::braxel::Encode {

// Floats compared and hashed by their bits.
inline bool float_bits_equal(double a, double b) noexcept {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
inline std::size_t float_bits_hash(double a) noexcept {
  return std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(a));
}

// The default equality and hash of a cache key over T: `==` and `std::hash`,
// except for floating point types, compared by their bits.
template <class T>
struct Default_equal_hash {
  static bool equal(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, double>)
      return float_bits_equal(a, b);
    else if constexpr (std::is_same_v<T, float>)
      return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    else
      return a == b;
  }
  static std::size_t hash(const T& x) {
    if constexpr (std::is_same_v<T, double>)
      return float_bits_hash(x);
    else if constexpr (std::is_same_v<T, float>)
      return std::hash<std::uint32_t>{}(std::bit_cast<std::uint32_t>(x));
    else
      return std::hash<T>{}(x);
  }
};

// A cache key: the equality and hash of the wrapped writer's values and an
// identity unique in the process.
template <class T>
struct cache_key {
  std::function<bool(const T&, const T&)> equal;
  std::function<std::size_t(const T&)> hash;
  std::int64_t id;
};

namespace detail {
// The next identity (an atomic counter from 0).
std::int64_t fresh_cache_key_id() noexcept;
}  // namespace detail

// A key with the equality and hash of M (static `M::equal(a, b)` and `M::hash(x)`).
template <class T, class M = Default_equal_hash<T>>
cache_key<T> create_cache_key() {
  return cache_key<T>{[](const T& a, const T& b) { return static_cast<bool>(M::equal(a, b)); },
                      [](const T& x) { return static_cast<std::size_t>(M::hash(x)); },
                      detail::fresh_cache_key_id()};
}
// A key with the two functions given directly.
template <class T, class Eq, class Hash>
cache_key<T> create_cache_key_with(Eq eq, Hash hash) {
  return cache_key<T>{std::move(eq), std::move(hash), detail::fresh_cache_key_id()};
}

template <class T>
struct Cache_options {
  // Strings and blobs longer than this are written once and pointed to.
  std::int64_t max_string_size = 20;
  // Values for which this holds bypass the table (written at every use).
  std::function<bool(const T&)> skip;
};

// One call of a caching writer.
template <class T, class F>
immediate cached_write(t& e, const cache_key<T>& k, const Cache_options<T>& opts, const F& f, const T& x) {
  if (opts.skip && opts.skip(x)) return f(e, x);
  const std::size_t h = k.hash(x);
  if (auto hit = e.cache.find(k.id, h, x, k.equal)) return *std::move(hit);
  immediate v = f(e, x);
  const slice* s = nullptr;
  if (const auto* str = std::get_if<Immediate::String>(&v)) s = &str->s;
  else if (const auto* blob = std::get_if<Immediate::Blob>(&v)) s = &blob->s;
  if (s != nullptr && s->len > opts.max_string_size) v = Immediate::Pointer{write_immediate(e, v)};
  e.cache.add(k.id, h, x, v);
  return v;
}

// The caching writer around f under key k.
template <class T, class F>
writer<T> with_cache(cache_key<T> k, F f, Cache_options<T> opts = {}) {
  return [k = std::move(k), f = std::move(f), opts = std::move(opts)](t& e, const T& x) -> immediate {
    return cached_write(e, k, opts, f, x);
  };
}

// Replaces the writer held in `ref` by its caching form under a new key made
// from M (see `create_cache_key`).
template <class M, class T>
void add_cache(writer<T>& ref, Cache_options<T> opts = {}) {
  ref = with_cache(create_cache_key<T, M>(), ref, std::move(opts));
}
// The same with the default equality and hash of T.
template <class T>
void add_cache(writer<T>& ref, Cache_options<T> opts = {}) {
  ref = with_cache(create_cache_key<T>(), ref, std::move(opts));
}
// The same with the equality and hash given directly.
template <class T, class Eq, class Hash>
void add_cache_with(Eq eq, Hash hash, writer<T>& ref, Cache_options<T> opts = {}) {
  ref = with_cache(create_cache_key_with<T>(std::move(eq), std::move(hash)), ref, std::move(opts));
}

}  // namespace orvanekit::braxel::Encode
