#include "api/mir/cons_table.hpp"

#include <mutex>

#include "kit/common/exn.hpp"

namespace orvanex::api::mir {

namespace {

// The chunks of arenas that are gone, kept to the end of the process (never
// destroyed, so that they stay valid during the exit of other threads).
struct Kept {
  std::mutex m;
  std::vector<std::unique_ptr<std::byte[]>> chunks;
  Arena shared;  // the tableless states' arena, under m
};
Kept& kept() {
  static Kept* k = new Kept;
  return *k;
}

}  // namespace

Arena::~Arena() {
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
  Kept& k = kept();
  std::lock_guard<std::mutex> lock(k.m);
  return k.shared.allocate(size, align);
}

}  // namespace orvanex::api::mir
