// The hash-consing table behind a MIR type or term state, and the arenas its
// nodes live in.
//
// Nodes are built in place in large chunks and never freed one by one: a
// handle is a plain pointer, copying it costs nothing, and a chain of a
// million cells is neither counted nor torn down cell by cell.  Who frees the
// chunks is the memory's owner's choice (see memory.hpp): a table made under
// an open `Memory` destroys its nodes and frees its arena when it goes, which
// is when that owner's memory goes (see `Memory::Pool`); a table made
// under none hands its chunks to the process when it goes (`Arena::~Arena`),
// so a handle never dangles, whoever still holds it: the decode of an
// artifact returns terms whose decoder and state are long gone.
//
// The table finds a stored node by a hash and an equality given at each
// lookup, so that a candidate is compared before any node is built for it.
// The hash is the node's structural hash (`Merkle`), which each node keeps:
// a node is found whatever state its parts come from.
//
// Words used for memory here, each for one thing: an arena is *freed* (its
// values destroyed, its sub-anchors released, its chunks freed); a place held
// in a table for a node is *returned*; a node built for a place and then not
// stored is *dropped* (kept in the arena, destroyed when the arena is freed).
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/mir/memory.hpp"
#include "kit/common/bump.hpp"

namespace orvanex::api::mir {

// The bytes held in MIR arenas, in the tables' slots and in stored
// sub-anchors, process-wide (`Memory::held_bytes`).
std::atomic<std::size_t>& held_tally() noexcept;
// Releases stored sub-anchors by their numbers (term.cpp).
void release_sub_anchors(const std::uint32_t* numbers, std::size_t n) noexcept;

// The nodes of one table (or of the tableless states under one owner),
// bump-allocated.  Not thread-safe.  An arena that frees its memory destroys,
// when it goes, the values made by `make_destroyed` (latest first), releases
// its sub-anchors and frees its chunks; one that does not hands its chunks to
// the process, which keeps them to the end.
class Arena {
 public:
  explicit Arena(bool frees = false) noexcept : bump_(&held_tally()), frees_(frees) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // A node that nothing destroys (a table destroys its nodes itself).
  template <class Node, class... Args>
  const Node* make(Args&&... args) {
    void* p = allocate(sizeof(Node), alignof(Node));
    return ::new (p) Node{std::forward<Args>(args)...};
  }
  // A value destroyed when the arena is freed.
  template <class X, class... Args>
  const X* make_destroyed(Args&&... args) {
    const X* x = make<X>(std::forward<Args>(args)...);
    if constexpr (!std::is_trivially_destructible_v<X>) {
      if (frees_) {
        try {
          finalizers_.push_back(Finalizer{x, &destroy<X>});
        } catch (...) {
          x->~X();
          throw;
        }
      }
    }
    return x;
  }

  void* allocate(std::size_t size, std::size_t align) { return bump_.allocate(size, align); }

  bool frees() const noexcept { return frees_; }
  // A sub-anchor stored for a node of this arena, released when it is freed.
  void note_sub_anchor(std::uint32_t n) {
    if (frees_) sub_anchors_.push_back(n);
  }

 private:
  struct Finalizer {
    const void* x;
    void (*destroy)(const void*) noexcept;
  };
  template <class X>
  static void destroy(const void* x) noexcept {
    static_cast<const X*>(x)->~X();
  }

  orvanekit::common::Bump bump_;
  bool frees_;
  std::vector<Finalizer> finalizers_;
  std::vector<std::uint32_t> sub_anchors_;
};

// The arena of the states without a table (the dummy states): the open
// owner's on this thread, or else the process's, locked while this lives.
template <class Node>
class Cons_table;

struct Tableless {
  Arena& arena;
  std::unique_lock<std::mutex> lock;
};
// The owner's side of the states: what `Memory` keeps to itself.
struct Owned {
  // A new state's table: owned by the current owner on this thread, if any,
  // and then destroying its nodes and freeing its arena when that owner's
  // memory goes (`Memory::Pool`, memory.hpp), or else handing its chunks to
  // the process.
  template <class Node>
  static std::shared_ptr<Cons_table<Node>> table(std::size_t size, std::uint64_t (*hash_of)(const Node&));
  // See `Tableless`.
  static Tableless tableless();
};

// A node built there, destroyed when that arena is freed.
template <class Node, class... Args>
const Node* make_tableless_node(Args&&... args) {
  Tableless t = Owned::tableless();
  return t.arena.template make_destroyed<Node>(std::forward<Args>(args)...);
}

[[noreturn]] void node_address_out_of_range();
// A node dropped with no room made for it (see `Cons_table::reserve_drops`).
[[noreturn]] void no_room_to_drop() noexcept;

// A slot is one word: the node's address in the low 48 bits (where user
// space lives) and the top 16 bits of the node's hash above, which turn most
// mismatches away without touching the node.  Growing the table asks each
// node for its hash with the function the table was made with (which reads
// the hash the node keeps).
template <class Node>
class Cons_table {
 public:
  using Hash_of = std::uint64_t (*)(const Node&);

  // frees: the table destroys its nodes and frees its arena when it goes
  // (made under an owner: `Owned::table`).
  Cons_table(std::size_t size, Hash_of hash_of, bool frees = false) : hash_of_(hash_of), arena_(frees) {
    slots_.assign(std::min(size, std::size_t{1} << 40) / 3 * 4 + 16, 0);
    limit_ = limit_of(slots_.size());
    held_tally().fetch_add(slot_bytes(slots_.size()), std::memory_order_relaxed);
  }
  ~Cons_table() {
    held_tally().fetch_sub(slot_bytes(slots_.size()), std::memory_order_relaxed);
    if constexpr (!std::is_trivially_destructible_v<Node>) {
      if (arena_.frees()) {
        for (std::uint64_t s : slots_)
          if (s != 0) node_of(s)->~Node();
        for (auto n = dropped_.rbegin(); n != dropped_.rend(); ++n) (*n)->~Node();
      }
    }
  }
  Cons_table(const Cons_table&) = delete;
  Cons_table& operator=(const Cons_table&) = delete;

  // The stored node for which `same(node)` holds among those of hash h, or null.
  template <class Same>
  const Node* find(std::uint64_t h, Same&& same) const {
    // A node built for a batch is not stored yet: a lookup now could miss it.
    assert(batch_open_ == 0 && "no lookup between a batch's build and its place_all");
    const std::uint64_t tag = h & tag_mask;
    for (std::size_t i = home(h);; i = next(i)) {
      const std::uint64_t s = slots_[i];
      if (s == 0) return nullptr;
      if ((s & tag_mask) == tag && same(*node_of(s))) return node_of(s);
    }
  }

  // Builds and stores a node known not to be there yet.  The room comes
  // first: a node built is always stored, never left out by a failed growth.
  template <class... Args>
  const Node* insert(std::uint64_t h, Args&&... args) {
    reserve(1);
    const Node* n = build(std::forward<Args>(args)...);
    place(h, n);
    ++size_;
    return n;
  }

  // A node from `build` may be looked up later: `prefetch` fetches its slot
  // now, and `store` stores it once the lookup finds no equal node.
  void prefetch(std::uint64_t h) const noexcept { __builtin_prefetch(&slots_[home(h)]); }
  void store(std::uint64_t h, const Node* n) {
    if (full(size_ + held_ + 1)) grow();
    place(h, n);
    ++size_;
  }

  // A place held for a node from `build` whose lookup comes later, where
  // storing it must not fail (on a failure's way out, too): `hold` makes
  // room for it now, every store and reservation after leaves that room
  // free, and `store_held` stores the node there, or `return_held` returns
  // the room when the lookup finds an equal node (the node then dropped).
  // A held place's node can always be dropped: `hold` makes room for that too
  // (as it does for its place), so the table keeps that rule whoever holds.
  void hold() {
    if (full(size_ + held_ + 1)) [[unlikely]]
      grow();
    reserve_drops();
    ++held_;
  }
  void store_held(std::uint64_t h, const Node* n) noexcept {
    assert(held_ > 0);
    --held_;
    place(h, n);
    ++size_;
  }
  // dropped: the node built for the place, not stored (see `drop`).
  void return_held(const Node* dropped) noexcept {
    assert(held_ > 0);
    --held_;
    drop(dropped);
  }
  // A node from `build` never stored, which the arena keeps (something may
  // point into it) and destroys when it is freed.  The room for it is the
  // dropped nodes' own, spent by nothing else: `reserve_drops` makes room
  // for every held place's node and one more (a node built before its place
  // is held), and `hold` makes it too.  A drop with no room made ends the
  // process (checked in every build: a drop cannot fail, and the room cannot
  // grow inside a step that must not fail).
  void reserve_drops() {
    if (!arena_.frees()) return;
    const std::size_t want = dropped_.size() + held_ + 1;
    if (want > dropped_.capacity()) dropped_.reserve(std::max(want, dropped_.capacity() * 2));
  }
  void drop(const Node* n) noexcept {
    if constexpr (!std::is_trivially_destructible_v<Node>) {
      if (!arena_.frees()) return;
      if (dropped_.size() == dropped_.capacity()) [[unlikely]]
        no_room_to_drop();
      dropped_.push_back(n);
    }
  }

  // Nodes made in a batch: room for n more nodes, then `build_batched` each
  // (known not to be stored yet), then `place_all` them.  Placed together,
  // their slots' cache misses overlap instead of stalling one after the
  // other.  No lookup may happen between a `build_batched` and its
  // `place_all` (asserted in debug builds).
  void reserve(std::size_t n) {
    while (full(size_ + held_ + n)) grow();
  }
  // Every node the table stores is built here, where its address is checked
  // (see `place`): storing a built node into room made for it never fails.
  template <class... Args>
  const Node* build(Args&&... args) {
    const Node* n = arena_.template make<Node>(std::forward<Args>(args)...);
    if ((reinterpret_cast<std::uintptr_t>(n) & tag_mask) != 0) [[unlikely]]
      node_address_out_of_range();
    return n;
  }
  struct Built {
    std::uint64_t hash;
    const Node* node;
  };
  template <class... Args>
  Built build_batched(std::uint64_t h, Args&&... args) {
#ifndef NDEBUG
    ++batch_open_;
#endif
    return Built{h, build(std::forward<Args>(args)...)};
  }
  // Stores nodes from `build` under their hashes; at most as many as the
  // last `reserve` made room for.
  void place_all(const Built* nodes, std::size_t n) noexcept {
#ifndef NDEBUG
    assert(n <= batch_open_);
    batch_open_ -= n;
#endif
    for (std::size_t i = 0; i < n; ++i) {
      if (i + place_ahead < n) __builtin_prefetch(&slots_[home(nodes[i + place_ahead].hash)], 1);
      place(nodes[i].hash, nodes[i].node);
    }
    size_ += n;
  }

  // A value kept in the table's arena beside its nodes (not hash-consed).
  template <class X>
  const X* keep(X x) {
    return arena_.template make_destroyed<X>(std::move(x));
  }
  // A sub-anchor stored for one of its nodes, released with the arena.
  void note_sub_anchor(std::uint32_t n) { arena_.note_sub_anchor(n); }
  // Copies of n values kept in the table's arena, one after the other.
  template <class X>
  const X* keep_all(const X* xs, std::size_t n) {
    static_assert(std::is_trivially_destructible_v<X>, "nothing in the arena is destroyed");
    X* p = static_cast<X*>(arena_.allocate(n * sizeof(X), alignof(X)));
    std::uninitialized_copy_n(xs, n, p);
    return p;
  }

  std::size_t size() const noexcept { return size_; }

 private:
  static constexpr std::uint64_t tag_mask = ~((std::uint64_t{1} << 48) - 1);
  // `place_all` fetches the slot of the node this many ahead of the one it
  // places, so that a few misses are in flight at once (a list's cells:
  // bench/large_artifacts.py, model_list2m).
  static constexpr std::size_t place_ahead = 8;

  // At most three slots in four hold a node: one-word slots keep a run of
  // probes within a cache line or two.  The nodes the present slots hold at
  // most are kept (`limit_`), so that a store checks one number.
  static std::size_t limit_of(std::size_t slots) noexcept { return slots * 3 / 4; }
  bool full(std::size_t nodes) const noexcept { return nodes > limit_; }
  static const Node* node_of(std::uint64_t s) noexcept {
    return reinterpret_cast<const Node*>(static_cast<std::uintptr_t>(s & ~tag_mask));
  }
  // The slot where a hash's probe starts: the mixed hash scaled to the
  // table's size (any size, not only powers of two, so that a table sized
  // for its contents keeps its size).
  std::size_t home(std::uint64_t h) const noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(h) * slots_.size()) >> 64);
  }
  std::size_t next(std::size_t i) const noexcept { return i + 1 == slots_.size() ? 0 : i + 1; }
  // n's address fits the slot's low 48 bits: `build` checked it.
  void place(std::uint64_t h, const Node* n) noexcept {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(n));
    std::size_t i = home(h);
    while (slots_[i] != 0) i = next(i);
    slots_[i] = a | (h & tag_mask);
  }
  // The bytes of n slots, counted in `Memory::held_bytes` while the table
  // has them.
  static constexpr std::size_t slot_bytes(std::size_t n) noexcept { return n * sizeof(std::uint64_t); }
  void grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    held_tally().fetch_add(slot_bytes(slots_.size() - old.size()), std::memory_order_relaxed);
    limit_ = limit_of(slots_.size());
    for (std::uint64_t s : old)
      if (s != 0) place(hash_of_(*node_of(s)), node_of(s));
  }

  Hash_of hash_of_;
  std::vector<std::uint64_t> slots_;
  std::size_t limit_ = 0;
  std::size_t size_ = 0;
  std::size_t held_ = 0;  // places held (`hold`) for nodes not stored yet
  std::vector<const Node*> dropped_;  // nodes built and not stored (`drop`), where the arena frees
#ifndef NDEBUG
  std::size_t batch_open_ = 0;  // nodes from `build_batched` not placed yet
#endif
  Arena arena_;
};

// What an owner holds: the tables of the states made under it, the tableless
// nodes' arena, and the memory of the owner that was current when it opened
// (whose values its states may hold).  Shared by the owner and by each of
// those states (one count per state, see `Owned::table`) and by the memory of
// each owner opened while it was current (one count per owner): it is freed
// when the last of them goes, the tables first, then the tableless nodes,
// then its hold on the outer owner's memory.
struct Memory::Pool {
  // The outer owner's memory, let go last.  A chain of them that nothing
  // else holds is freed one after the other, not each inside the one before
  // (rolling owners can make it long).
  struct Outer {
    std::shared_ptr<Pool> pool;
    ~Outer();
  };

  explicit Pool(std::shared_ptr<Pool> outer) noexcept : outer{std::move(outer)} {}

  Outer outer;
  Arena tableless{true};
  std::vector<std::shared_ptr<const void>> tables;
};

// Under an owner, the pool holds the table, and the handle returned shares
// the pool's count: copies of a state share it.
template <class Node>
std::shared_ptr<Cons_table<Node>> Owned::table(std::size_t size, std::uint64_t (*hash_of)(const Node&)) {
  Memory* m = Memory::current();
  if (m == nullptr) return std::make_shared<Cons_table<Node>>(size, hash_of);
  auto tbl = std::make_shared<Cons_table<Node>>(size, hash_of, true);
  m->pool_->tables.push_back(tbl);
  return std::shared_ptr<Cons_table<Node>>(m->pool_, tbl.get());
}

// Mixing of words into the tables' hashes (not the specified, depth-limited
// structural hashes).
inline std::uint64_t mix(std::uint64_t acc, std::uint64_t x) noexcept {
  acc = (acc ^ x) * 0x9e3779b97f4a7c15ULL;
  return acc ^ (acc >> 29);
}
// The last step of a node's hash: every bit of acc reaches the top 56 bits,
// which are the ones a node keeps (`Merkle`); the low 8 are cleared, so that
// the hash worked out for a lookup is the one the node keeps.
inline std::uint64_t finish(std::uint64_t acc) noexcept {
  acc ^= acc >> 33;
  acc *= 0xff51afd7ed558ccdULL;
  acc ^= acc >> 33;
  acc *= 0xc4ceb9fe1a85ec53ULL;
  acc ^= acc >> 33;
  return acc & ~std::uint64_t{0xff};
}

// A node's structural hash: computed from its own layer and the hashes its
// children keep, so it covers the whole value at any depth, costs one layer
// to compute, and is equal for equal values whatever state their parts come
// from (the generation plays no part).  It is what the tables hash by: a
// long list of equal elements gives every cell its own hash.
//
// Kept in seven bytes, the top 56 bits of the finished hash, placed by the
// node in the tail padding of its view (a std::variant, whose one-byte index
// leaves seven bytes free), so a node is no larger for it.  56 bits, not 32:
// in a list of equal elements each cell's hash is a function of the one
// below, and a 32-bit space would bring it back to a value already met after
// about 2^16 cells, crowding the table's probes; in 56 bits that takes about
// 2^28 cells.
class Merkle {
 public:
  Merkle() = default;
  // h: a hash from `finish`.
  explicit Merkle(std::uint64_t h) noexcept {
    const std::uint64_t top = h >> 8;
    std::memcpy(bytes_, &top, sizeof bytes_);
  }
  // The hash as the table takes it: the kept bits at the top.
  std::uint64_t hash() const noexcept {
    std::uint64_t top = 0;
    std::memcpy(&top, bytes_, sizeof bytes_);
    return top << 8;
  }
  friend bool operator==(const Merkle& a, const Merkle& b) noexcept { return a.hash() == b.hash(); }

 private:
  static_assert(std::endian::native == std::endian::little, "the kept bytes are the low ones of a word");
  unsigned char bytes_[7] = {};
};
static_assert(sizeof(Merkle) == 7 && alignof(Merkle) == 1);

}  // namespace orvanex::api::mir
