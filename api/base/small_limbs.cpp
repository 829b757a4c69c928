/*
 * Serves GMP's allocation through three functions: a block of at most one limb comes from a
 * per-thread pool, a larger one from malloc. take_slot pops a freed slot first, else carves the
 * next slot from the current chunk, mallocing a new chunk when that one is used up. release pushes
 * a small block onto this thread's free list; reallocate keeps a block whose old and new sizes
 * stay on the same side of slot, and copies it across otherwise.
 */
#include "api/base/small_limbs.hpp"

#include <gmp.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace orvanex::api::Small_limbs {

namespace {

constexpr std::size_t slot = sizeof(mp_limb_t);
constexpr std::size_t chunk_slots = std::size_t{1} << 16;  // 512 KiB a chunk

struct Free_slot {
  Free_slot* next;
};

// This thread's free slots and the rest of its current chunk.
thread_local Free_slot* free_slots = nullptr;
thread_local std::byte* carve = nullptr;
thread_local std::byte* carve_end = nullptr;

void* take_slot() {
  if (Free_slot* s = free_slots) {
    free_slots = s->next;
    return s;
  }
  if (carve == carve_end) {
    void* c = std::malloc(chunk_slots * slot);
    if (c == nullptr) throw std::bad_alloc();
    carve = static_cast<std::byte*>(c);
    carve_end = carve + chunk_slots * slot;
  }
  void* p = carve;
  carve += slot;
  return p;
}

void* heap(std::size_t size) {
  void* p = std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* allocate(std::size_t size) { return size <= slot ? take_slot() : heap(size); }

void* reallocate(void* p, std::size_t old_size, std::size_t new_size) {
  if (old_size > slot && new_size > slot) {
    void* q = std::realloc(p, new_size);
    if (q == nullptr) throw std::bad_alloc();
    return q;
  }
  if (old_size <= slot && new_size <= slot) return p;
  void* q = allocate(new_size);
  // Copies the smaller of the two sizes: growing from 8 to 24 bytes copies 8.
  std::memcpy(q, p, old_size < new_size ? old_size : new_size);
  release(p, old_size);
  return q;
}

void release(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  if (size > slot) {
    std::free(p);
    return;
  }
  auto* s = static_cast<Free_slot*>(p);
  s->next = free_slots;
  free_slots = s;
}

void install() { mp_set_memory_functions(&allocate, &reallocate, &release); }

}  // namespace orvanex::api::Small_limbs
