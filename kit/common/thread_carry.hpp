// Per-thread values that follow work the kit runs on another thread.
//
// A layer above the kit may keep, per thread, a value that the work on that
// thread depends on (the owner of the memory that the work's values are made
// in, say).  Where the kit runs a caller's function on a thread of its own
// (`run_with_large_stack` in the sanitized builds, or where the stack mapping
// fails), that thread sees the caller's values for the call, and the caller
// sees what the function left in them once it returns.
//
// A value is registered once, by the layer that keeps it, through a pair of
// functions that read and write its slot on the calling thread.
#pragma once

namespace orvanekit::common {

struct Carried_value {
  void* (*get)() noexcept;
  void (*set)(void* value) noexcept;
};

// Registers a value to carry; at most `max_carried_values` in a process.
// Safe at any time, from any thread, while such work runs too: an entry is
// published whole, a call run on another thread carries the values
// registered when it starts, and hands back, when it returns, those
// registered by then (one registered by the work itself included).
void carry_across_threads(Carried_value v);

// Enough for every layer of this code base (one uses it today); a fixed table
// needs no lock to read.
inline constexpr int max_carried_values = 8;

namespace detail {
// The calling thread's values, read by the thread that runs the work
// (`take`), put there for the call (`put`), and handed back after it.
struct Carried_values {
  void* values[max_carried_values];
  int n = 0;
  void take() noexcept;
  void put() const noexcept;
};
}  // namespace detail

}  // namespace orvanekit::common
