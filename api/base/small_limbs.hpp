// A pool for GMP's one-limb blocks.
//
// A large artifact holds millions of integers that fit in one word; GMP gives
// each a heap block of one 8-byte limb, which malloc rounds up to 32 bytes and
// counts as one more allocation.  The pool hands out 8-byte slots carved from
// large chunks and keeps freed slots for reuse; every other size goes to
// malloc.  GMP passes the block's size to every free and realloc, so a block
// is returned to where it came from without a lookup.
//
// `install` replaces GMP's memory functions for the whole process, so it is
// for a program that owns its process (the command), called once at start.
// A one-limb block that GMP allocated before is taken into the pool when it
// is freed, which is harmless: it stays allocated and serves as a slot.  Each
// thread carves and reuses its own slots; a slot freed on another thread is
// reused there.  Chunks are never given back.
#pragma once

#include <cstddef>

namespace orvanex::api::Small_limbs {

// The functions `install` gives GMP, exposed for tests.
void* allocate(std::size_t size);
void* reallocate(void* p, std::size_t old_size, std::size_t new_size);
void release(void* p, std::size_t size) noexcept;

void install();

}  // namespace orvanex::api::Small_limbs
