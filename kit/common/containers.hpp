// Shared tables, ordered maps and ordered sets keyed by strings and integers.
//
//   Str_tbl<V>, Int_tbl<V>   mutable hash tables (one thread at a time); string
//                            tables also look up by std::string_view.
//   Str_map<V>, Int_map<V>   immutable ordered maps; strings in byte-wise order,
//                            integers in numeric order.
//   Str_set, Int_set         immutable ordered sets, same orders.
//
// Maps and sets are values: copying one is cheap (the bindings are shared) and
// an operation that changes one returns a new value, leaving the old one as it
// was, so they may be shared freely between threads.  Iteration is always in
// increasing key order.  A changing operation copies the bindings (linear in
// the size); to build a large map, fill a `map_type` and wrap it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/common/exn.hpp"

namespace orvanekit::common {

struct String_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
using Str_tbl = std::unordered_map<std::string, V, String_hash, std::equal_to<>>;

template <class V>
using Int_tbl = std::unordered_map<std::int64_t, V>;

template <class K, class V, class Cmp = std::less<>>
class Ordered_map {
 public:
  using map_type = std::map<K, V, Cmp>;
  using key_type = K;
  using mapped_type = V;
  using const_iterator = typename map_type::const_iterator;

  Ordered_map() = default;
  explicit Ordered_map(map_type m)
      : m_(m.empty() ? nullptr : std::make_shared<const map_type>(std::move(m))) {}

  // Bindings in order; a key that occurs twice keeps the later value.
  template <class Range>
  static Ordered_map of_seq(const Range& bindings) {
    map_type m;
    for (const auto& [k, v] : bindings) m.insert_or_assign(K(k), V(v));
    return Ordered_map(std::move(m));
  }
  static Ordered_map singleton(K k, V v) {
    map_type m;
    m.emplace(std::move(k), std::move(v));
    return Ordered_map(std::move(m));
  }

  bool is_empty() const noexcept { return m_ == nullptr || m_->empty(); }
  std::size_t cardinal() const noexcept { return m_ ? m_->size() : 0; }

  template <class Q>
  bool mem(const Q& k) const {
    return m_ && m_->find(k) != m_->end();
  }
  // The value bound to k, or null.
  template <class Q>
  const V* find_opt(const Q& k) const {
    if (!m_) return nullptr;
    auto it = m_->find(k);
    return it == m_->end() ? nullptr : &it->second;
  }
  // The value bound to k; throws Not_found when there is none.
  template <class Q>
  const V& find(const Q& k) const {
    if (const V* v = find_opt(k)) return *v;
    not_found();
  }

  Ordered_map add(K k, V v) const {
    map_type m = copy();
    m.insert_or_assign(std::move(k), std::move(v));
    return Ordered_map(std::move(m));
  }
  template <class Q>
  Ordered_map remove(const Q& k) const {
    if (!mem(k)) return *this;
    map_type m = copy();
    m.erase(m.find(k));
    return Ordered_map(std::move(m));
  }
  // f(const V*) -> std::optional<V>-like: the new binding of k, or none.
  template <class F>
  Ordered_map update(const K& k, F&& f) const {
    map_type m = copy();
    auto it = m.find(k);
    auto r = f(it == m.end() ? nullptr : &it->second);
    if (r) m.insert_or_assign(k, std::move(*r));
    else if (it != m.end()) m.erase(it);
    return Ordered_map(std::move(m));
  }

  template <class F>
  void iter(F&& f) const {
    for (const auto& [k, v] : *this) f(k, v);
  }
  template <class Acc, class F>
  Acc fold(F&& f, Acc acc) const {
    for (const auto& [k, v] : *this) acc = f(k, v, std::move(acc));
    return acc;
  }
  template <class F>
  bool for_all(F&& f) const {
    for (const auto& [k, v] : *this)
      if (!f(k, v)) return false;
    return true;
  }
  template <class F>
  bool exists(F&& f) const {
    for (const auto& [k, v] : *this)
      if (f(k, v)) return true;
    return false;
  }
  template <class F>
  Ordered_map filter(F&& f) const {
    map_type m;
    for (const auto& [k, v] : *this)
      if (f(k, v)) m.emplace_hint(m.end(), k, v);
    return Ordered_map(std::move(m));
  }
  // A map of the same keys with f applied to each value.
  template <class F>
  auto map(F&& f) const {
    using W = std::decay_t<decltype(f(std::declval<const V&>()))>;
    typename Ordered_map<K, W, Cmp>::map_type m;
    for (const auto& [k, v] : *this) m.emplace_hint(m.end(), k, f(v));
    return Ordered_map<K, W, Cmp>(std::move(m));
  }
  std::vector<std::pair<K, V>> bindings() const { return {begin(), end()}; }
  std::vector<K> keys() const {
    std::vector<K> ks;
    ks.reserve(cardinal());
    for (const auto& kv : *this) ks.push_back(kv.first);
    return ks;
  }

  const_iterator begin() const noexcept { return m_ ? m_->begin() : empty_map().begin(); }
  const_iterator end() const noexcept { return m_ ? m_->end() : empty_map().end(); }
  const map_type& as_map() const noexcept { return m_ ? *m_ : empty_map(); }

  friend bool operator==(const Ordered_map& a, const Ordered_map& b) { return a.as_map() == b.as_map(); }

 private:
  static const map_type& empty_map() noexcept {
    static const map_type e;
    return e;
  }
  map_type copy() const { return m_ ? *m_ : map_type(); }

  std::shared_ptr<const map_type> m_;
};

template <class K, class Cmp = std::less<>>
class Ordered_set {
 public:
  using set_type = std::set<K, Cmp>;
  using const_iterator = typename set_type::const_iterator;

  Ordered_set() = default;
  explicit Ordered_set(set_type s)
      : s_(s.empty() ? nullptr : std::make_shared<const set_type>(std::move(s))) {}
  template <class Range>
  static Ordered_set of_seq(const Range& xs) {
    set_type s;
    for (const auto& x : xs) s.insert(K(x));
    return Ordered_set(std::move(s));
  }
  static Ordered_set singleton(K k) {
    set_type s;
    s.insert(std::move(k));
    return Ordered_set(std::move(s));
  }

  bool is_empty() const noexcept { return s_ == nullptr || s_->empty(); }
  std::size_t cardinal() const noexcept { return s_ ? s_->size() : 0; }
  template <class Q>
  bool mem(const Q& k) const {
    return s_ && s_->find(k) != s_->end();
  }
  Ordered_set add(K k) const {
    if (mem(k)) return *this;
    set_type s = copy();
    s.insert(std::move(k));
    return Ordered_set(std::move(s));
  }
  template <class Q>
  Ordered_set remove(const Q& k) const {
    if (!mem(k)) return *this;
    set_type s = copy();
    s.erase(s.find(k));
    return Ordered_set(std::move(s));
  }
  Ordered_set union_(const Ordered_set& o) const {
    set_type s = copy();
    s.insert(o.begin(), o.end());
    return Ordered_set(std::move(s));
  }
  Ordered_set inter(const Ordered_set& o) const {
    return filter([&](const K& k) { return o.mem(k); });
  }
  Ordered_set diff(const Ordered_set& o) const {
    return filter([&](const K& k) { return !o.mem(k); });
  }
  bool subset(const Ordered_set& o) const {
    return for_all([&](const K& k) { return o.mem(k); });
  }
  // The smallest / largest element; throw Not_found on an empty set.
  const K& min_elt() const {
    if (is_empty()) not_found();
    return *s_->begin();
  }
  const K& max_elt() const {
    if (is_empty()) not_found();
    return *s_->rbegin();
  }

  template <class F>
  void iter(F&& f) const {
    for (const K& k : *this) f(k);
  }
  template <class Acc, class F>
  Acc fold(F&& f, Acc acc) const {
    for (const K& k : *this) acc = f(k, std::move(acc));
    return acc;
  }
  template <class F>
  bool for_all(F&& f) const {
    for (const K& k : *this)
      if (!f(k)) return false;
    return true;
  }
  template <class F>
  bool exists(F&& f) const {
    for (const K& k : *this)
      if (f(k)) return true;
    return false;
  }
  template <class F>
  Ordered_set filter(F&& f) const {
    set_type s;
    for (const K& k : *this)
      if (f(k)) s.emplace_hint(s.end(), k);
    return Ordered_set(std::move(s));
  }
  std::vector<K> elements() const { return {begin(), end()}; }

  const_iterator begin() const noexcept { return s_ ? s_->begin() : empty_set().begin(); }
  const_iterator end() const noexcept { return s_ ? s_->end() : empty_set().end(); }
  const set_type& as_set() const noexcept { return s_ ? *s_ : empty_set(); }

  friend bool operator==(const Ordered_set& a, const Ordered_set& b) { return a.as_set() == b.as_set(); }

 private:
  static const set_type& empty_set() noexcept {
    static const set_type e;
    return e;
  }
  set_type copy() const { return s_ ? *s_ : set_type(); }

  std::shared_ptr<const set_type> s_;
};

// std::string compares as unsigned bytes, so these are in byte-wise order.
template <class V>
using Str_map = Ordered_map<std::string, V>;
using Str_set = Ordered_set<std::string>;
template <class V>
using Int_map = Ordered_map<std::int64_t, V>;
using Int_set = Ordered_set<std::int64_t>;

}  // namespace orvanekit::common
