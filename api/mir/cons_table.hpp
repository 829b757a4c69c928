// The hash-consing table behind a MIR type or term state.
//
// It keeps every node made in its state alive for the state's whole life (in
// the order they were made) and finds a stored node by a hash and an equality
// given at each lookup, so that a candidate is compared before any node is
// allocated for it.  The hash is the caller's: MIR states hash a node by its
// own layer with its children's identities, since children are already
// hash-consed.  Destroying a table lets its nodes go newest first, so that no
// node is ever the last holder of a long chain (see release.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/mir/release.hpp"

namespace orvanex::api::mir {

template <class Node>
class Cons_table {
 public:
  using handle = std::shared_ptr<const Node>;

  explicit Cons_table(std::size_t size) {
    std::size_t n = 16;
    while (n < size * 2 && n < (std::size_t{1} << 40)) n <<= 1;
    slots_.assign(n, Slot{0, empty});
    owned_.reserve(size);
  }
  Cons_table(const Cons_table&) = delete;
  Cons_table& operator=(const Cons_table&) = delete;
  ~Cons_table() {
    while (!owned_.empty()) {
      Release::release(owned_.back());
      owned_.pop_back();
    }
  }

  // The stored node for which `same(node)` holds among those of hash h, or null.
  template <class Same>
  const handle* find(std::uint64_t h, Same&& same) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = spread(h) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.index == empty) return nullptr;
      if (s.hash == h && same(*owned_[s.index])) return &owned_[s.index];
    }
  }

  // Stores a node known not to be there yet.
  const handle& insert(std::uint64_t h, handle n) {
    if ((owned_.size() + 1) * 2 > slots_.size()) grow();
    owned_.push_back(std::move(n));
    place(h, owned_.size() - 1);
    return owned_.back();
  }

  std::size_t size() const noexcept { return owned_.size(); }

 private:
  static constexpr std::size_t empty = ~std::size_t{0};
  struct Slot {
    std::uint64_t hash;
    std::size_t index;
  };

  static std::size_t spread(std::uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
  void place(std::uint64_t h, std::size_t index) {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = spread(h) & mask;
    while (slots_[i].index != empty) i = (i + 1) & mask;
    slots_[i] = Slot{h, index};
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{0, empty});
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.index != empty) place(s.hash, s.index);
  }

  std::vector<Slot> slots_;
  std::vector<handle> owned_;
};

// Mixing of identities and small hashes for the tables (not the specified
// structural hashes).
inline std::uint64_t mix(std::uint64_t acc, std::uint64_t x) noexcept {
  acc = (acc ^ x) * 0x9e3779b97f4a7c15ULL;
  return acc ^ (acc >> 29);
}
inline std::uint64_t identity(const void* p) noexcept {
  auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

}  // namespace orvanex::api::mir
