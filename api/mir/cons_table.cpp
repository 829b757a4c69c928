// The arenas.
#include "api/mir/cons_table.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "kit/common/exn.hpp"

namespace orvanex::api::mir {

namespace {

// What the process keeps to its end: the chunks of arenas that went under no
// owner, and the tableless states' arena for callers under none.  Never
// destroyed, so that it stays valid during the exit of other threads.
struct Kept {
  std::mutex m;
  std::vector<std::unique_ptr<std::byte[]>> chunks;
  Arena shared;  // under m
};
Kept& kept() {
  static Kept* k = new Kept;
  return *k;
}

}  // namespace

std::atomic<std::size_t>& held_tally() noexcept {
  static std::atomic<std::size_t> tally{0};
  return tally;
}

Arena::~Arena() {
  if (frees_) {
    for (auto f = finalizers_.rbegin(); f != finalizers_.rend(); ++f) f->destroy(f->x);
    release_sub_anchors(sub_anchors_.data(), sub_anchors_.size());
    held_tally().fetch_sub(bump_.bytes(), std::memory_order_relaxed);
    return;  // the chunks go with bump_
  }
  std::vector<orvanekit::common::Bump::chunk> chunks = bump_.take_chunks();
  if (chunks.empty()) return;
  Kept& k = kept();
  std::lock_guard<std::mutex> lock(k.m);
  for (auto& c : chunks) k.chunks.push_back(std::move(c));
}

void node_address_out_of_range() {
  orvanekit::common::fail("MIR: a node's address is beyond 48 bits");
}

void no_room_to_drop() noexcept {
  std::fputs("orvanex: MIR table: a node dropped with no room made for it (reserve_drops)\n", stderr);
  std::abort();
}

Memory::Pool::Outer::~Outer() {
  // Each pool let go here has its own hold taken out first, so that freeing
  // it goes no deeper; a pool still held elsewhere ends the walk.
  //
  // A count of one is final only because a pool's count is never shared by a
  // `weak_ptr`: every other holder (an owner, a state, a later owner's pool)
  // holds a `shared_ptr`, so no new one can appear once this is the last.
  // Were a weak one made (of a state's `tbl`, which aliases the pool's
  // count), another thread could lock it between the check and the release
  // below, and would keep a pool whose outer hold has been taken out here.
  while (pool != nullptr && pool.use_count() == 1) {
    std::shared_ptr<Pool> next = std::move(pool->outer.pool);
    pool.reset();
    pool = std::move(next);
  }
}

Tableless Owned::tableless() {
  if (Memory* m = Memory::current()) return Tableless{m->pool_->tableless, {}};
  Kept& k = kept();
  return Tableless{k.shared, std::unique_lock<std::mutex>(k.m)};
}

}  // namespace orvanex::api::mir
