/*
 * Grows the bump allocator by a new chunk when the current one runs out, and hands its chunks over
 * to the caller.
 */
#include "kit/common/bump.hpp"

#include <algorithm>
#include <utility>

namespace orvanekit::common {

void* Bump::allocate_slow(std::size_t size, std::size_t align) {
  // Adding align leaves room for any alignment padding, so the retry below fits.
  std::size_t n = std::max(next_chunk_, size + align);
  next_chunk_ = std::min(next_chunk_ * 2, std::size_t{4} << 20);
  chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(n));
  bytes_ += n;
  if (tally_ != nullptr) tally_->fetch_add(n, std::memory_order_relaxed);
  cur_ = reinterpret_cast<std::uintptr_t>(chunks_.back().get());
  end_ = cur_ + n;
  return allocate(size, align);
}

std::vector<Bump::chunk> Bump::take_chunks() {
  cur_ = end_ = 0;
  bytes_ = 0;
  return std::exchange(chunks_, {});
}

}  // namespace orvanekit::common
