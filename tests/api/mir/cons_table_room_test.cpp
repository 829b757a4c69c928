// The room a table makes before a step that must not fail, seen through the
// allocations made meanwhile: dropping a held place's node allocates nothing
// whatever was kept in the arena since the room was made, and a store whose
// growth fails leaves no node built.  This program counts the allocations of
// its own thread, and can make the next one fail, through its own global
// operator new; so these tests hold in every build, not only where the
// table's asserts are compiled in.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "api/mir/cons_table.hpp"

namespace {

// Allocations made by operator new on this thread while counting, and
// whether the next one fails.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local bool fail_next = false;

// Counts this thread's allocations while it lives.
class Counting {
 public:
  Counting() noexcept {
    counting = true;
    allocations = 0;
  }
  ~Counting() { counting = false; }
  Counting(const Counting&) = delete;
  Counting& operator=(const Counting&) = delete;
  std::size_t allocations_so_far() const noexcept { return allocations; }
};

}  // namespace

void* operator new(std::size_t n) {
  if (fail_next) {
    fail_next = false;
    throw std::bad_alloc();
  }
  if (counting) ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// g++ takes the replacement's free for a mismatch with new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using orvanex::api::mir::Cons_table;

std::uint64_t hash_for(int v) {
  return orvanex::api::mir::finish(orvanex::api::mir::mix(0x51, static_cast<std::uint64_t>(v)));
}

// A node whose constructions and destructions are counted, in a table that
// frees its arena (as under a memory owner).
int made = 0;
int destroyed = 0;
struct Counted {
  Counted(std::uint64_t h, int v) : hash(h), value(v) { ++made; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { ++destroyed; }
  std::uint64_t hash;
  int value;
};
std::uint64_t hash_of_counted(const Counted& n) { return n.hash; }
using Table = Cons_table<Counted>;

// The room to drop a held place's node is the dropped nodes' own: k values
// kept in the arena between the hold and the drop (as the symbols of new
// terms are) never spend it, so the drop allocates nothing, whatever k; and a
// table that frees destroys every node once, stored or dropped.
TEST(ConsTableRoom, DroppingAHeldPlacesNodeAllocatesNothingWhateverIsKeptMeanwhile) {
  made = destroyed = 0;
  constexpr int most_kept = 70;
  {
    Table t(0, hash_of_counted, true);
    for (int k = 0; k < most_kept; ++k) {
      t.reserve_drops();  // as a read ahead does before it builds
      const Counted* n = t.build(hash_for(k), k);
      t.hold();
      for (int i = 0; i < k; ++i) t.keep(std::string(40, static_cast<char>('a' + i % 26)));
      Counting counting;
      t.return_held(n);
      ASSERT_EQ(counting.allocations_so_far(), 0u) << "k = " << k;
    }
    // Stored and dropped side by side: a third of the places get their nodes.
    std::vector<const Counted*> pending;
    for (int v = most_kept; v < 2 * most_kept; ++v) {
      t.reserve_drops();
      pending.push_back(t.build(hash_for(v), v));
      t.hold();
      t.keep(std::string(40, 'z'));
    }
    {
      Counting counting;
      for (int v = most_kept; v < 2 * most_kept; ++v) {
        const Counted* n = pending[static_cast<std::size_t>(v - most_kept)];
        if (v % 3 == 0)
          t.store_held(hash_for(v), n);
        else
          t.return_held(n);
      }
      EXPECT_EQ(counting.allocations_so_far(), 0u);
    }
    // One more built before its place is held, then given up: room was made for it.
    t.reserve_drops();
    const Counted* n = t.build(hash_for(2 * most_kept), 2 * most_kept);
    Counting counting;
    t.drop(n);
    EXPECT_EQ(counting.allocations_so_far(), 0u);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(made, 2 * most_kept + 1);
  EXPECT_EQ(destroyed, made);
}

// A store into a full table grows it first: where growing fails, no node was
// built, so none is left neither stored nor dropped (its own heap parts would
// never be freed).  The table then stores on as before.
TEST(ConsTableRoom, AnInsertWhoseGrowthFailsLeavesNoNodeBuilt) {
  made = destroyed = 0;
  {
    Table t(0, hash_of_counted, true);
    t.insert(hash_for(0), hash_for(0), 0);  // the arena's first chunk: room for many nodes
    // Each insert with its first allocation failing, until one needs one:
    // the slots' growth, well before the arena's chunk is full.
    int v = 1;
    bool failed = false;
    for (; !failed && v < 1000; ++v) {
      const int made_before = made;
      const std::size_t size_before = t.size();
      fail_next = true;
      try {
        t.insert(hash_for(v), hash_for(v), v);
      } catch (const std::bad_alloc&) {
        failed = true;
        EXPECT_EQ(made, made_before) << "a node was built for a store that failed, at " << v;
        EXPECT_EQ(t.size(), size_before);
      }
      fail_next = false;
    }
    ASSERT_TRUE(failed);
    for (int w = v; w < v + 100; ++w) t.insert(hash_for(w), hash_for(w), w);
    const int last = v + 99;
    EXPECT_NE(t.find(hash_for(last), [&](const Counted& n) { return n.value == last; }), nullptr);
  }
  EXPECT_EQ(destroyed, made);
}

}  // namespace
