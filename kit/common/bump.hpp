// A bump allocator: memory handed out in order from chunks that double from
// 4 KiB up to 4 MiB (a larger request gets a chunk of its own), never given
// back piece by piece.  Not thread-safe.  The chunks are freed with the
// allocator unless taken out first (`take_chunks`).  A tally, when given,
// counts the bytes of the chunks the allocator makes (it is never lowered
// here: whoever frees or takes the chunks lowers it by `bytes()`).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvanekit::common {

class Bump {
 public:
  using chunk = std::unique_ptr<std::byte[]>;

  Bump() = default;
  explicit Bump(std::atomic<std::size_t>* tally) noexcept : tally_(tally) {}
  Bump(const Bump&) = delete;
  Bump& operator=(const Bump&) = delete;

  void* allocate(std::size_t size, std::size_t align) {
    auto at = (cur_ + (align - 1)) & ~(static_cast<std::uintptr_t>(align) - 1);
    if (at + size > end_) [[unlikely]]
      return allocate_slow(size, align);
    cur_ = at + size;
    return reinterpret_cast<void*>(at);
  }

  // The chunks so far, which the allocator no longer frees; it goes on in a
  // fresh chunk.
  std::vector<chunk> take_chunks();
  // The bytes of the chunks the allocator holds now.
  std::size_t bytes() const noexcept { return bytes_; }

 private:
  void* allocate_slow(std::size_t size, std::size_t align);

  std::uintptr_t cur_ = 0;
  std::uintptr_t end_ = 0;
  std::size_t next_chunk_ = std::size_t{4} << 10;
  std::vector<chunk> chunks_;
  std::size_t bytes_ = 0;
  std::atomic<std::size_t>* tally_ = nullptr;
};

}  // namespace orvanekit::common
