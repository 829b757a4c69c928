// The arenas, and their owners (memory.hpp).
#include "api/mir/cons_table.hpp"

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
  if (gives_back_) {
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

void* shared_allocate(std::size_t size, std::size_t align) {
  if (Memory* m = Memory::current()) return m->tableless().allocate(size, align);
  Kept& k = kept();
  std::lock_guard<std::mutex> lock(k.m);
  return k.shared.allocate(size, align);
}

void shared_note_sub_anchor(std::uint32_t n) {
  if (Memory* m = Memory::current()) m->tableless().note_sub_anchor(n);
}

// ---- Owners ----

namespace {
thread_local Memory* current_owner = nullptr;
}  // namespace

Memory::Memory() : outer_(current_owner) { current_owner = this; }

Memory::~Memory() {
  assert(current_owner == this && "owners end in the reverse order of opening, on their thread");
  current_owner = outer_;
  // Tables no state holds any more go now, the rest with their states; the
  // tableless nodes after them.
  tables_.clear();
  tableless_.reset();
}

std::size_t Memory::held_bytes() noexcept { return held_tally().load(std::memory_order_relaxed); }

Memory* Memory::current() noexcept { return current_owner; }

void Memory::hold(std::shared_ptr<const void> table) { tables_.push_back(std::move(table)); }

Arena& Memory::tableless() {
  if (!tableless_) tableless_ = std::make_unique<Arena>(true);
  return *tableless_;
}

}  // namespace orvanex::api::mir
