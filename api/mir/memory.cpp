// The owners of MIR memory (memory.hpp).
#include "api/mir/memory.hpp"

#include <cstdio>
#include <cstdlib>

#include "api/mir/cons_table.hpp"
#include "kit/common/thread_carry.hpp"

namespace orvanex::api::mir {

namespace {

// The innermost open owner on this thread; each links to the one before.
thread_local Memory* current_owner = nullptr;

// Work run for this thread on a thread of the kit's (the large stack) makes
// its values under this thread's owner.  Registered once, by the first
// owner's opening (which may be in a static initializer, before `main`):
// until then no thread has an owner to carry, and an owner that the work
// opens first, on such a thread, is still handed back to the caller, since
// the carried values are read again when the work returns.
void* get_current_owner() noexcept { return current_owner; }
void set_current_owner(void* m) noexcept { current_owner = static_cast<Memory*>(m); }
void carry_owner() {
  static const bool carried =
      (orvanekit::common::carry_across_threads({&get_current_owner, &set_current_owner}), true);
  (void)carried;
}

[[noreturn]] void ended_on_another_thread() noexcept {
  std::fputs(
      "orvanex: a MIR memory owner (orvanex::api::mir::Memory) was ended on a thread that did not open it; "
      "an owner must end on the thread that opened it\n",
      stderr);
  std::abort();
}

}  // namespace

Memory::Memory() : outer_(current_owner) {
  carry_owner();
  pool_ = std::make_shared<Pool>(outer_ != nullptr ? outer_->pool_ : nullptr);
  current_owner = this;
}

Memory::~Memory() {
  // Unlinked wherever it sits in its thread's chain, so that the current
  // owner is always an open one; not found there, it is another thread's.
  Memory** at = &current_owner;
  while (*at != nullptr && *at != this) at = &(*at)->outer_;
  if (*at == nullptr) ended_on_another_thread();
  *at = outer_;
  // Freed now, unless a state made under it is still held.
  pool_.reset();
}

std::size_t Memory::held_bytes() noexcept { return held_tally().load(std::memory_order_relaxed); }

Memory* Memory::current() noexcept { return current_owner; }

}  // namespace orvanex::api::mir
