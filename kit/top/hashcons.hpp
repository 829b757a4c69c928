// Hash-consing tables: one canonical instance of each value up to equality.
//
// `Make<Ops>` is instantiated with the operations on a value type:
//
//   struct Ops {
//     using value = std::shared_ptr<Node>;             // a shared handle
//     static bool equal(const value&, const value&);
//     static std::int64_t hash(const value&);           // equal values hash alike
//     static void set_id(const value&, std::int64_t);   // called once per canonical value
//   };
//
// A table holds its values weakly: it never keeps a value alive, and a value
// that nobody else holds any more drops out of the set.  Ids are handed out per
// table in the order 0, 1, 2, ... and never reused, also when values drop out or
// are removed.  `equal` and `hash` must not depend on the id.
//
// A table belongs to one thread at a time; no lock is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orvanekit::Hashcons {

template <class Ops>
class Make {
 public:
  using value = typename Ops::value;
  using element = typename value::element_type;

  class table {
   public:
    explicit table(std::size_t size) {
      std::size_t n = 8;
      while (n < size / 2 && n < (std::size_t{1} << 40)) n <<= 1;
      buckets_.resize(n);
    }

   private:
    friend class Make;
    struct entry {
      std::uint64_t hash;
      std::weak_ptr<element> ref;
    };
    std::vector<std::vector<entry>> buckets_;
    std::size_t entries_ = 0;  // live and expired entries alike
    std::int64_t next_id_ = 0;
  };

  // An empty table with room for about `size` values; it grows as needed.
  static table create(std::size_t size = 1024) { return table(size); }

  // The stored value equal to `x` if there is one; otherwise `x`, which is
  // stored and receives the table's next id.  Passing the stored instance
  // itself returns it and leaves its id alone.
  static value hashcons(table& tbl, const value& x) {
    std::uint64_t h = static_cast<std::uint64_t>(Ops::hash(x));
    auto& bucket = tbl.buckets_[index(tbl, h)];
    for (std::size_t i = 0; i < bucket.size();) {
      value stored = bucket[i].ref.lock();
      if (!stored) {
        erase_at(tbl, bucket, i);
        continue;
      }
      if (bucket[i].hash == h && (stored == x || Ops::equal(stored, x))) return stored;
      ++i;
    }
    bucket.push_back(typename table::entry{h, std::weak_ptr<element>(x)});
    ++tbl.entries_;
    Ops::set_id(x, tbl.next_id_);
    ++tbl.next_id_;
    if (tbl.entries_ > 2 * tbl.buckets_.size()) grow(tbl);
    return x;
  }

  // The number of values the set still holds.
  static std::size_t size(table& tbl) {
    prune(tbl);
    return tbl.entries_;
  }

  // Takes one stored value equal to `x` out of the set; the next id is unchanged.
  static void remove(table& tbl, const value& x) {
    std::uint64_t h = static_cast<std::uint64_t>(Ops::hash(x));
    auto& bucket = tbl.buckets_[index(tbl, h)];
    for (std::size_t i = 0; i < bucket.size();) {
      value stored = bucket[i].ref.lock();
      if (!stored) {
        erase_at(tbl, bucket, i);
        continue;
      }
      if (bucket[i].hash == h && (stored == x || Ops::equal(stored, x))) {
        erase_at(tbl, bucket, i);
        return;
      }
      ++i;
    }
  }

  // Calls `f` once on each value the set still holds, in the set's own order.
  // `f` must not modify the table.
  template <class F>
  static void to_iter(table& tbl, F&& f) {
    prune(tbl);
    for (auto& bucket : tbl.buckets_) {
      for (auto& e : bucket) {
        if (value v = e.ref.lock()) f(v);
      }
    }
  }

 private:
  static std::size_t index(const table& tbl, std::uint64_t h) {
    // Spread the high bits too: the caller's hash may vary only in them.
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h & (tbl.buckets_.size() - 1));
  }

  static void erase_at(table& tbl, std::vector<typename table::entry>& bucket, std::size_t i) {
    bucket[i] = std::move(bucket.back());
    bucket.pop_back();
    --tbl.entries_;
  }

  static void prune(table& tbl) {
    for (auto& bucket : tbl.buckets_) {
      for (std::size_t i = 0; i < bucket.size();) {
        if (bucket[i].ref.expired()) {
          erase_at(tbl, bucket, i);
        } else {
          ++i;
        }
      }
    }
  }

  static void grow(table& tbl) {
    prune(tbl);
    if (tbl.entries_ <= tbl.buckets_.size()) return;
    std::vector<std::vector<typename table::entry>> old;
    old.swap(tbl.buckets_);
    tbl.buckets_.resize(old.size() * 2);
    for (auto& bucket : old) {
      for (auto& e : bucket) tbl.buckets_[index(tbl, e.hash)].push_back(std::move(e));
    }
  }
};

}  // namespace orvanekit::Hashcons
