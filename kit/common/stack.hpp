// Guarding recursion against stack exhaustion.
//
// Deep values from outside (a list nested a million levels, a cyclic pointer)
// must end in a clean `Stack_overflow`, never a crash.  Every recursive reader,
// converter and writer opens a `Depth_guard` per level: it checks the real stack
// pointer against the current thread's stack bounds (so the check holds whatever
// a frame costs, with or without sanitizers) and, optionally, a depth limit that
// tests set small.  Heavy work runs on a large stack through
// `run_with_large_stack`, so valid deep artifacts fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "kit/common/sanitizers.hpp"

namespace orvanekit::common {

// The sanitizer flags the kit was built with, as a link-time check (see
// `Depth_guard`).  stack.cpp defines the one of these that matches its own
// flags; every translation unit that includes this header refers to the one
// that matches its flags.  A program whose flags differ from the kit's leaves
// its reference undefined, and the linker names the build it needs.
namespace build_flags {
extern const char this_program_needs_the_kit_built_with_AddressSanitizer;
extern const char this_program_needs_the_kit_built_with_ThreadSanitizer;
extern const char this_program_needs_the_kit_built_without_sanitizers;
// One per translation unit, kept at any optimisation by `used` though
// nothing reads it.
#if ORVANEKIT_ASAN
[[gnu::used]] static const char* const required = &this_program_needs_the_kit_built_with_AddressSanitizer;
#elif ORVANEKIT_TSAN
[[gnu::used]] static const char* const required = &this_program_needs_the_kit_built_with_ThreadSanitizer;
#else
[[gnu::used]] static const char* const required = &this_program_needs_the_kit_built_without_sanitizers;
#endif
}  // namespace build_flags

struct Stack_options {
  // Size reserved for the worker's stack; pages are committed as they are used.
  std::size_t worker_stack_bytes = std::size_t{4} << 30;
  // Room kept free below the deepest guarded frame.
  std::size_t safety_margin_bytes = std::size_t{1} << 20;
};

namespace detail {
struct Stack_state {
  std::uintptr_t low = 0;  // lowest usable address (limit + margin); 0 until known
  long depth = 0;
  long max_depth = -1;  // -1: no count limit
#if ORVANEKIT_ASAN
  // A guard below this address opens a window (see Stack_window); 0 until the
  // bounds are known.
  std::uintptr_t window_floor = 0;
  std::uintptr_t window_bottom = 0;  // the stack's lowest address
#endif
};
extern thread_local Stack_state stack_state;
void init_stack_state();
[[noreturn]] void raise_stack_overflow();

#if ORVANEKIT_ASAN
// AddressSanitizer builds only.  When an exception is thrown, the sanitizer
// clears the poison of the frames it will unwind (the stack from the throw up
// to the top it knows), but only while that part is under 64 MiB (a bound of
// its runtime); deeper, it skips the clearing with a warning, and later frames
// that reuse the memory are reported as overflowing.  Work on a large stack
// goes far deeper than that.  So a guard that finds itself a `window_step`
// below the top the sanitizer knows moves that top down to just above itself
// (through the sanitizer's interface for fibers: the same stack, declared
// shorter) for as long as the guard lives.  Wherever a failure is raised, the
// top is then little more than a step above it, and the sanitizer clears
// everything up to that top; each window that the failure then unwinds puts
// the previous top back and clears the band between the two, so by the time
// the failure is caught, the stack below the catching frame is clean.
// Nothing is turned off: every frame keeps its red zones, and every report is
// made.
class Stack_window {
 public:
  // The sanitizer clears from the throwing frame up to the top, and with g++
  // again before each frame's clean-ups hand the failure on: once per frame
  // unwound.  Up to 512 KiB of stack it does so by writing its shadow, past
  // that by mapping fresh pages, which costs a flush of every core's TLB; so
  // the windows are small.  Measured on the stack test's failure raised
  // 160 MiB deep (-O0): 3.7 s with this step, 45 s with 32 MiB.
  static constexpr std::size_t window_step = std::size_t{64} << 10;
  // Room above the address a guard reads for the rest of its function's
  // frame: at -O0 the guard's constructors are calls of their own, and the
  // address is theirs.
  static constexpr std::size_t window_slack = std::size_t{16} << 10;

  Stack_window() noexcept {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (here < stack_state.window_floor) open(here);
  }
  ~Stack_window() {
    if (top_ != 0) close();
  }
  Stack_window(const Stack_window&) = delete;
  Stack_window& operator=(const Stack_window&) = delete;

 private:
  void open(std::uintptr_t here) noexcept;
  void close() noexcept;

  std::uintptr_t top_ = 0;             // the top this window declared; 0: none opened
  const void* prev_bottom_ = nullptr;  // the bounds the sanitizer had before
  std::size_t prev_size_ = 0;
  std::uintptr_t prev_floor_ = 0;
  int unwinding_ = 0;  // failures in flight when it opened
};
#endif
}  // namespace detail

// Throws `Stack_overflow` when the stack or the depth limit is nearly exhausted.
inline void check_stack() {
  auto& st = detail::stack_state;
  if (st.low == 0) detail::init_stack_state();
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here < st.low) detail::raise_stack_overflow();
}

// One level of recursion; balanced on unwinding.
//
// Its layout, and `detail::Stack_state`'s, depend on the sanitizer flags of
// the code that includes this header: under AddressSanitizer a guard holds a
// `Stack_window` too.  The guard is inline, so a program that uses the
// installed libraries must be built with the sanitizer flags they were built
// with (AddressSanitizer, ThreadSanitizer or neither).  A program built
// otherwise fails to link, with an undefined reference to
// `orvanekit::common::build_flags::this_program_needs_the_kit_built_with_AddressSanitizer`
// (or `..._with_ThreadSanitizer`, `..._without_sanitizers`): the build of the
// kit that its own flags match.
class Depth_guard {
 public:
  Depth_guard() {
    auto& st = detail::stack_state;
    check_stack();
    if (st.max_depth >= 0 && st.depth >= st.max_depth) detail::raise_stack_overflow();
    ++st.depth;
  }
  ~Depth_guard() { --detail::stack_state.depth; }
  Depth_guard(const Depth_guard&) = delete;
  Depth_guard& operator=(const Depth_guard&) = delete;

#if ORVANEKIT_ASAN
 private:
  detail::Stack_window window_;
#endif
};

// Sets a depth limit for the current thread (negative: none) and restores the
// previous one when it goes out of scope.  For tests.
class Scoped_depth_limit {
 public:
  explicit Scoped_depth_limit(long max_depth);
  ~Scoped_depth_limit();

 private:
  long saved_;
};

const Stack_options& stack_options();

// Runs `fn` on a stack `stack_options().worker_stack_bytes` large and returns
// when it is done; an exception thrown by `fn` is rethrown here.  In ordinary
// builds the calling thread switches to a stack mapped for the call and back:
// no thread is started, so the process stays single-threaded and the C and C++
// runtimes keep their lock-free paths (reference counts, malloc).  Sanitized
// builds, whose tools would have to be told of every switch, and any run where
// the mapping fails, start a thread with that stack instead; if that fails
// too, `fn` runs in place, still guarded by this thread's bounds.
//
// On a stack of its own `fn` starts with a depth count of 0 and no depth
// limit, as on a new thread, and a nested call gets a fresh stack again; the
// caller's bounds, count and limit are as before once the call returns or
// throws.
void run_with_large_stack(const std::function<void()>& fn);

namespace detail {
// The two ways `run_with_large_stack` gets its stack, for tests that run both
// and compare them.  Each runs `fn` on a stack of `stack_bytes` and returns
// true, or returns false without running `fn` when that stack cannot be had.
bool run_on_switched_stack(const std::function<void()>& fn, std::size_t stack_bytes);
bool run_on_thread(const std::function<void()>& fn, std::size_t stack_bytes);
// Whether this build switches stacks at all (false in sanitized builds, where
// `run_on_switched_stack` always returns false).
bool stack_switching_available();
}  // namespace detail

}  // namespace orvanekit::common
