/*
 * Keeps a process-wide table of get/set function pairs for per-thread values, and copies those
 * values between threads. Registration appends under a mutex and then publishes the new count;
 * `take` snapshots the current thread's values through the getters, and `put` writes a snapshot
 * back through the setters on whichever thread calls it.
 */
#include "kit/common/thread_carry.hpp"

#include <atomic>
#include <mutex>

#include "kit/common/exn.hpp"

namespace orvanekit::common {

namespace {
struct Registry {
  std::mutex m;  // registrations
  Carried_value values[max_carried_values] = {};
  std::atomic<int> n{0};  // published after its entry is written
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void carry_across_threads(Carried_value v) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.m);
  const int n = r.n.load(std::memory_order_relaxed);
  if (n >= max_carried_values) fail("too many per-thread values to carry across threads");
  r.values[n] = v;
  // The release store publishes the count only after the entry is written, so lock-free readers
  // never see a half-filled entry.
  r.n.store(n + 1, std::memory_order_release);
}

namespace detail {

void Carried_values::take() noexcept {
  Registry& r = registry();
  // This acquire load pairs with the release store in carry_across_threads, so every counted entry
  // is complete.
  n = r.n.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) values[i] = r.values[i].get();
}

void Carried_values::put() const noexcept {
  Registry& r = registry();
  // Only the `n` entries counted at `take` are set, so entries registered after that are left as
  // the thread holds them.
  for (int i = 0; i < n; ++i) r.values[i].set(values[i]);
}

}  // namespace detail

}  // namespace orvanekit::common
