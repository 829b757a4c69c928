// Memo tables: hash tables that remember the result of a function per key.
//
// `HashtblCache::Make<K, H>` and `WeakHashtblCache::Make<K, H>` make table
// types over a key type K whose operations H gives:
//
//     struct H {
//       static bool equal(const K&, const K&);
//       static std::int64_t hash(const K&);   // non-negative, consistent with equal
//     };
//
// `Make<K, H>::t<V>` is a mutable table from keys to values of type V with the
// usual operations (`add` shadows an earlier binding of an equal key until it
// is removed, `replace` overwrites the latest one), and `Make<K, H>::cached(tbl,
// f, key)` returns the value bound to the key, computing it with `f` and adding
// it on a miss.  When `f` throws, nothing is added.
//
// The weak variant holds its keys weakly: an entry whose key is no longer
// referenced anywhere else disappears, as if it had never been added.  Keys are
// handles; `WeakHashtblCache::Weak_ref<K>` says how to take a weak reference
// to one and get the key back (given for std::shared_ptr; specialise it for
// other handle types).  Values are held strongly, so a value that holds its
// own key keeps the entry alive.
//
// A table belongs to one caller at a time; nothing is locked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/common/exn.hpp"

namespace orvanex::api {

namespace memo_detail {

// What the strong and the weak tables share: `create` and `cached`, over a
// family Make whose tables Make::t<V> have `find_ptr` and `add`, with keys K.
template <class Make, class K>
struct Table_family {
  // (The table type is named in the body, once Make is complete.)
  template <class V>
  static auto create(std::size_t initial_size = 16) {
    return typename Make::template t<V>(initial_size);
  }

  // The value bound to `k`; on a miss, f(k), which is added to the table (a
  // weak table's entry whose key was reclaimed is absent).  M names Make only
  // where a call is checked, once Make is complete.
  template <class V, template <class> class Tbl, class F, class M = Make>
    requires std::is_same_v<Tbl<V>, typename M::template t<V>>
  static V cached(Tbl<V>& tbl, F&& f, const K& k) {
    if (const V* p = tbl.find_ptr(k)) return *p;
    V v = f(k);
    tbl.add(k, v);
    return v;
  }
};

}  // namespace memo_detail

namespace HashtblCache {

template <class K, class H>
struct Make : memo_detail::Table_family<Make<K, H>, K> {
  using key = K;

  struct Hasher {
    std::size_t operator()(const K& k) const { return static_cast<std::size_t>(H::hash(k)); }
  };
  struct Equal {
    bool operator()(const K& a, const K& b) const { return H::equal(a, b); }
  };

  template <class V>
  class t {
   public:
    explicit t(std::size_t initial_size = 16) : map_(initial_size) {}

    // A new binding; an earlier binding of an equal key is hidden, not lost.
    void add(const K& k, V v) {
      map_[k].push_back(std::move(v));
      ++size_;
    }
    // Overwrites the latest binding of the key, or adds one.
    void replace(const K& k, V v) {
      auto& vs = map_[k];
      if (vs.empty()) {
        vs.push_back(std::move(v));
        ++size_;
      } else {
        vs.back() = std::move(v);
      }
    }
    // Removes the latest binding of the key, uncovering the one before it.
    void remove(const K& k) {
      auto it = map_.find(k);
      if (it == map_.end()) return;
      it->second.pop_back();
      --size_;
      if (it->second.empty()) map_.erase(it);
    }
    // The latest binding, or null.
    const V* find_ptr(const K& k) const {
      auto it = map_.find(k);
      return it == map_.end() ? nullptr : &it->second.back();
    }
    // The latest binding; Not_found without one.
    const V& find(const K& k) const {
      const V* p = find_ptr(k);
      if (p == nullptr) orvanekit::common::not_found();
      return *p;
    }
    std::optional<V> find_opt(const K& k) const {
      const V* p = find_ptr(k);
      return p ? std::optional<V>(*p) : std::nullopt;
    }
    // Every binding of the key, the latest first.
    std::vector<V> find_all(const K& k) const {
      auto it = map_.find(k);
      if (it == map_.end()) return {};
      return std::vector<V>(it->second.rbegin(), it->second.rend());
    }
    bool mem(const K& k) const { return map_.find(k) != map_.end(); }
    // f(key, value) for every binding; the bindings of one key latest first.
    template <class F>
    void iter(F&& f) const {
      for (const auto& [k, vs] : map_)
        for (auto v = vs.rbegin(); v != vs.rend(); ++v) f(k, *v);
    }
    // acc = f(key, value, acc) over every binding, in the order of `iter`.
    template <class F, class A>
    A fold(F&& f, A acc) const {
      iter([&](const K& k, const V& v) { acc = f(k, v, std::move(acc)); });
      return acc;
    }
    // The number of bindings, hidden ones included.
    std::size_t length() const noexcept { return size_; }
    void clear() {
      map_.clear();
      size_ = 0;
    }
    void reset() {
      std::unordered_map<K, std::vector<V>, Hasher, Equal>().swap(map_);
      size_ = 0;
    }

   private:
    std::unordered_map<K, std::vector<V>, Hasher, Equal> map_;
    std::size_t size_ = 0;
  };

};

}  // namespace HashtblCache

namespace WeakHashtblCache {

// How a key is held weakly: `type`, `downgrade(key)` and `upgrade(weak)`
// (the key again, or none once it has been reclaimed).
template <class K>
struct Weak_ref;

template <class X>
struct Weak_ref<std::shared_ptr<X>> {
  using type = std::weak_ptr<X>;
  static type downgrade(const std::shared_ptr<X>& k) { return type(k); }
  static std::optional<std::shared_ptr<X>> upgrade(const type& w) {
    if (auto p = w.lock()) return p;
    return std::nullopt;
  }
};

// The shape of a weak table, for tuning and tests.
struct stats {
  std::size_t num_bindings = 0;  // entries held, reclaimed ones included
  std::size_t num_buckets = 0;
  std::size_t max_bucket_length = 0;
};

template <class K, class H>
struct Make : memo_detail::Table_family<Make<K, H>, K> {
  using key = K;
  using W = Weak_ref<K>;

  template <class V>
  class t {
   public:
    explicit t(std::size_t initial_size = 16) : buckets_(initial_size) {}

    void add(const K& k, V v) {
      std::uint64_t h = hash_of(k);
      auto& b = buckets_[h];
      prune(b);
      b.push_back(entry{W::downgrade(k), std::move(v)});
      ++entries_;
      if (entries_ > 2 * live_at_clean_ + 64) clean();
    }
    void replace(const K& k, V v) {
      if (entry* e = find_entry(k)) {
        e->value = std::move(v);
        return;
      }
      add(k, std::move(v));
    }
    void remove(const K& k) {
      auto it = buckets_.find(hash_of(k));
      if (it == buckets_.end()) return;
      auto& b = it->second;
      for (std::size_t i = b.size(); i-- > 0;) {
        auto key = W::upgrade(b[i].ref);
        if (key && H::equal(*key, k)) {
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
          --entries_;
          break;
        }
      }
      if (b.empty()) buckets_.erase(it);
    }
    const V* find_ptr(const K& k) const { return const_cast<t*>(this)->find_entry_value(k); }
    const V& find(const K& k) const {
      const V* p = find_ptr(k);
      if (p == nullptr) orvanekit::common::not_found();
      return *p;
    }
    std::optional<V> find_opt(const K& k) const {
      const V* p = find_ptr(k);
      return p ? std::optional<V>(*p) : std::nullopt;
    }
    // Every live binding of the key, the latest first.
    std::vector<V> find_all(const K& k) const {
      std::vector<V> out;
      auto it = buckets_.find(hash_of(k));
      if (it == buckets_.end()) return out;
      const auto& b = it->second;
      for (std::size_t i = b.size(); i-- > 0;) {
        auto key = W::upgrade(b[i].ref);
        if (key && H::equal(*key, k)) out.push_back(b[i].value);
      }
      return out;
    }
    bool mem(const K& k) const { return find_ptr(k) != nullptr; }
    // The number of live bindings.
    std::size_t length() const {
      std::size_t n = 0;
      for (const auto& [h, b] : buckets_)
        for (const auto& e : b) n += e.ref.expired() ? 0 : 1;
      return n;
    }
    // Drops the entries whose keys were reclaimed.
    void clean() {
      for (auto it = buckets_.begin(); it != buckets_.end();) {
        prune(it->second);
        if (it->second.empty()) it = buckets_.erase(it);
        else ++it;
      }
      live_at_clean_ = entries_;
    }
    void clear() {
      buckets_.clear();
      entries_ = 0;
      live_at_clean_ = 0;
    }
    void reset() {
      std::unordered_map<std::uint64_t, std::vector<entry>>().swap(buckets_);
      entries_ = 0;
      live_at_clean_ = 0;
    }
    WeakHashtblCache::stats stats() const {
      WeakHashtblCache::stats s;
      s.num_bindings = entries_;
      s.num_buckets = buckets_.size();
      for (const auto& [h, b] : buckets_) s.max_bucket_length = std::max(s.max_bucket_length, b.size());
      return s;
    }

   private:
    struct entry {
      typename W::type ref;
      V value;
    };

    static std::uint64_t hash_of(const K& k) { return static_cast<std::uint64_t>(H::hash(k)); }

    void prune(std::vector<entry>& b) {
      std::size_t j = 0;
      for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i].ref.expired()) continue;
        if (i != j) b[j] = std::move(b[i]);
        ++j;
      }
      entries_ -= b.size() - j;
      b.resize(j);
    }

    entry* find_entry(const K& k) {
      auto it = buckets_.find(hash_of(k));
      if (it == buckets_.end()) return nullptr;
      auto& b = it->second;
      for (std::size_t i = b.size(); i-- > 0;) {
        auto key = W::upgrade(b[i].ref);
        if (key && H::equal(*key, k)) return &b[i];
      }
      return nullptr;
    }
    V* find_entry_value(const K& k) {
      entry* e = find_entry(k);
      return e ? &e->value : nullptr;
    }

    std::unordered_map<std::uint64_t, std::vector<entry>> buckets_;
    std::size_t entries_ = 0;
    std::size_t live_at_clean_ = 0;
  };

};

}  // namespace WeakHashtblCache

}  // namespace orvanex::api
