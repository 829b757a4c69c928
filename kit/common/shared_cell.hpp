// A cell holding a shared pointer that threads read and replace concurrently:
// the kit's lists of subscribers, outputs and hooks, its pools and reporters.
//
// The interface is that of std::atomic<std::shared_ptr<T>> (load, store,
// exchange, compare-and-set), but each cell has a small mutex of its own: the
// atomic form in libstdc++ 12 releases its internal lock with relaxed
// ordering in `load`, a data race that ThreadSanitizer reports and that weakly
// ordered processors can turn into a fault.  A mutex is correct everywhere;
// every operation holds it only to copy or swap one pointer.  The ordering
// arguments of the atomic interface are accepted and ignored: the mutex
// orders everything.
//
// A value that a `store` or `exchange` replaces is released after the lock,
// so a destructor that uses the cell again cannot deadlock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace orvanekit::common {

template <class T>
class Shared_cell {
 public:
  using value_type = std::shared_ptr<T>;

  Shared_cell() noexcept = default;
  Shared_cell(value_type p) noexcept : p_(std::move(p)) {}  // NOLINT: as std::atomic
  Shared_cell(const Shared_cell&) = delete;
  Shared_cell& operator=(const Shared_cell&) = delete;

  value_type load(std::memory_order = std::memory_order_seq_cst) const {
    std::lock_guard<std::mutex> g(m_);
    return p_;
  }
  operator value_type() const { return load(); }  // NOLINT: as std::atomic

  void store(value_type p, std::memory_order = std::memory_order_seq_cst) { (void)exchange(std::move(p)); }

  value_type exchange(value_type p, std::memory_order = std::memory_order_seq_cst) {
    std::lock_guard<std::mutex> g(m_);
    p_.swap(p);
    return p;
  }

  // When the cell holds `expected` (the same pointer), puts `desired` in and
  // returns true; otherwise copies what it holds into `expected` and returns
  // false.  Never fails spuriously.
  bool compare_exchange_strong(value_type& expected, value_type desired, std::memory_order = std::memory_order_seq_cst,
                               std::memory_order = std::memory_order_seq_cst) {
    value_type old;  // released after the lock
    std::lock_guard<std::mutex> g(m_);
    if (p_ == expected) {
      old = std::exchange(p_, std::move(desired));
      return true;
    }
    expected = p_;
    return false;
  }
  bool compare_exchange_weak(value_type& expected, value_type desired, std::memory_order s = std::memory_order_seq_cst,
                             std::memory_order f = std::memory_order_seq_cst) {
    return compare_exchange_strong(expected, std::move(desired), s, f);
  }

 private:
  mutable std::mutex m_;
  value_type p_;
};

}  // namespace orvanekit::common
