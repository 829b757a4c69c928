#include "api/mir/cons_table.hpp"

#include <algorithm>
#include <mutex>

namespace orvanex::api::mir {

namespace {

constexpr std::size_t first_chunk = 4096;
constexpr std::size_t largest_chunk = std::size_t{4} << 20;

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
  if (chunks_.empty()) return;
  Kept& k = kept();
  std::lock_guard<std::mutex> lock(k.m);
  for (auto& c : chunks_) k.chunks.push_back(std::move(c));
}

void* Arena::allocate_slow(std::size_t size, std::size_t align) {
  if (next_chunk_ == 0) next_chunk_ = first_chunk;
  std::size_t n = std::max(next_chunk_, size + align);
  next_chunk_ = std::min(next_chunk_ * 2, largest_chunk);
  chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(n));
  cur_ = reinterpret_cast<std::uintptr_t>(chunks_.back().get());
  end_ = cur_ + n;
  return allocate(size, align);
}

void* shared_allocate(std::size_t size, std::size_t align) {
  Kept& k = kept();
  std::lock_guard<std::mutex> lock(k.m);
  return k.shared.allocate(size, align);
}

}  // namespace orvanex::api::mir
