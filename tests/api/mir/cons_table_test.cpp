// The hash-consing table's places: held for nodes stored later, reserved for
// a batch, and what the nodes stored through either are found as.
#include "api/mir/cons_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using orvanex::api::mir::Cons_table;

struct Node {
  std::uint64_t hash;
  int value;
};
std::uint64_t hash_of(const Node& n) { return n.hash; }
std::uint64_t hash_for(int v) {
  return orvanex::api::mir::finish(orvanex::api::mir::mix(0x51, static_cast<std::uint64_t>(v)));
}

using Table = Cons_table<Node>;

const Node* find(const Table& t, int v) {
  return t.find(hash_for(v), [v](const Node& n) { return n.value == v; });
}

// Every value in [from, to) is stored once, under its own node.
void expect_stored(const Table& t, int from, int to) {
  for (int v = from; v < to; ++v) {
    const Node* n = find(t, v);
    ASSERT_NE(n, nullptr) << v;
    EXPECT_EQ(n->value, v);
  }
}

// Holds a place for each value in [0, n) and builds its node, as a read
// ahead does; the nodes are not stored yet.
std::vector<const Node*> hold_and_build(Table& t, int n) {
  std::vector<const Node*> built;
  for (int v = 0; v < n; ++v) {
    t.hold();
    built.push_back(t.build(hash_for(v), v));
  }
  return built;
}

// Places held one after the other, with no store between them, each make
// room: storing the nodes into them later (as a failure unwinds, too) needs
// no growing, in a table that starts with a handful of slots.
TEST(ConsTable, HeldPlacesTakeTheirNodesLater) {
  Table t(0, hash_of);
  constexpr int held = 5000;
  const std::vector<const Node*> built = hold_and_build(t, held);
  EXPECT_EQ(t.size(), 0u);
  for (int v = 0; v < held; ++v) t.store_held(hash_for(v), built[static_cast<std::size_t>(v)]);
  EXPECT_EQ(t.size(), static_cast<std::size_t>(held));
  expect_stored(t, 0, held);
}

// Stores and batches made while places are held leave those places free,
// and a place returned (its node's equal found stored) is room again.
TEST(ConsTable, StoresAndBatchesLeaveHeldPlacesFree) {
  Table t(0, hash_of);
  constexpr int held = 300;
  const std::vector<const Node*> pending = hold_and_build(t, held);
  // Plain stores between.
  for (int v = held; v < 2 * held; ++v) t.insert(hash_for(v), hash_for(v), v);
  // A batch between, into room reserved for it.
  constexpr int batch = 1000;
  t.reserve(batch);
  std::vector<Table::Built> built;
  for (int v = 2 * held; v < 2 * held + batch; ++v) built.push_back(t.build_batched(hash_for(v), hash_for(v), v));
  t.place_all(built.data(), built.size());
  // Half the held places get their nodes; the other half are returned.
  for (int v = 0; v < held; ++v) {
    if (v % 2 == 0)
      t.store_held(hash_for(v), pending[static_cast<std::size_t>(v)]);
    else
      t.return_held(pending[static_cast<std::size_t>(v)]);
  }
  EXPECT_EQ(t.size(), static_cast<std::size_t>(held / 2 + held + batch));
  for (int v = 0; v < held; ++v) EXPECT_EQ(find(t, v) != nullptr, v % 2 == 0) << v;
  expect_stored(t, held, 2 * held + batch);
  // The table goes on growing as before once nothing is held.
  for (int v = 2 * held + batch; v < 4 * held + batch; ++v) t.insert(hash_for(v), hash_for(v), v);
  expect_stored(t, held, 4 * held + batch);
}

}  // namespace
