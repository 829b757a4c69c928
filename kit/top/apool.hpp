// A bounded pool of reusable items.
//
// `acquire` pops an idle item or makes a new one; `release` clears an item and
// keeps it while the pool holds fewer than `max_size` idle items (otherwise the
// item is dropped).  Items handed out belong to the caller until released; the
// pool neither counts nor bounds them.  The idle items are an immutable stack
// in one shared cell (common::Shared_cell: a pointer behind a small mutex of
// its own), changed only by compare-and-set of whole nodes; no lock is held
// while an item is made or cleared.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "kit/common/exn.hpp"
#include "kit/common/shared_cell.hpp"
#include "kit/logs/trace.hpp"

namespace orvanekit::Apool {

template <class T>
class t {
 public:
  struct options {
    std::function<void(T&)> clear;  // default: does nothing
    std::int64_t init_size = 0;
    std::int64_t max_size = 512;
  };

  t(std::function<T()> mk_item, options o)
      : mk_item_(std::move(mk_item)), clear_(std::move(o.clear)), max_size_(o.max_size) {}

  std::int64_t max_size() const noexcept { return max_size_; }
  // Idle items now in the pool.
  std::int64_t size() const noexcept {
    auto top = items_.load(std::memory_order_acquire);
    return top ? top->count : 0;
  }

  T make_item() { return mk_item_(); }

  T acquire() {
    for (;;) {
      std::shared_ptr<Node> top = items_.load(std::memory_order_acquire);
      if (!top) {
        return log::Trace::with_span("src/core/apool", 0, "apool.acquire.mk-item", [&] { return mk_item_(); });
      }
      if (items_.compare_exchange_weak(top, top->next, std::memory_order_acq_rel, std::memory_order_acquire)) {
        // The node is ours alone now: nobody else pops it.
        return std::move(*top->item);
      }
    }
  }

  void release(T item) {
    if (clear_) clear_(item);
    push(std::move(item));
  }

  // Used by `create` (items made at creation are not cleared).
  void push(T item) {
    auto node = std::make_shared<Node>();
    node->item.emplace(std::move(item));
    for (;;) {
      std::shared_ptr<Node> top = items_.load(std::memory_order_acquire);
      std::int64_t n = top ? top->count : 0;
      if (n >= max_size_) return;
      node->count = n + 1;
      node->next = top;
      if (items_.compare_exchange_weak(top, node, std::memory_order_acq_rel, std::memory_order_acquire)) return;
    }
  }

 private:
  struct Node {
    std::int64_t count = 0;
    std::optional<T> item;
    std::shared_ptr<Node> next;
  };

  std::function<T()> mk_item_;
  std::function<void(T&)> clear_;
  std::int64_t max_size_;
  common::Shared_cell<Node> items_{};
};

template <class T>
using pool = std::shared_ptr<t<T>>;

[[noreturn]] void fail_sizes();

// A pool holding `init_size` fresh items (the last made on top).
// Fails with Invalid_argument "apool: max_size < init_size".
template <class T>
pool<T> create(std::function<T()> mk_item, typename t<T>::options o = {}) {
  if (o.max_size < o.init_size) fail_sizes();
  return log::Trace::with_span("src/core/apool", 0, "apool.create", [&] {
    const std::int64_t n = o.init_size;
    auto p = std::make_shared<t<T>>(std::move(mk_item), std::move(o));
    for (std::int64_t i = 0; i < n; ++i) {
      T item = log::Trace::with_span("src/core/apool", 0, "apool.create.mk-item", [&] { return p->make_item(); });
      p->push(std::move(item));
    }
    return p;
  });
}

namespace Raw {
template <class T>
T acquire(const pool<T>& p) {
  return p->acquire();
}
template <class T>
void release(const pool<T>& p, T item) {
  p->release(std::move(item));
}
}  // namespace Raw

// Acquires an item, calls f with it and releases it when f returns or raises
// (f's exception then goes on after the release).
template <class T, class F>
auto with_resource(const pool<T>& p, F&& f) -> std::invoke_result_t<F&, T&> {
  using R = std::invoke_result_t<F&, T&>;
  T item = p->acquire();
  bool released = false;
  try {
    if constexpr (std::is_void_v<R>) {
      f(item);
      released = true;
      p->release(std::move(item));
    } else {
      R r = f(item);
      released = true;
      p->release(std::move(item));
      return r;
    }
  } catch (...) {
    if (!released) p->release(std::move(item));
    throw;
  }
}

}  // namespace orvanekit::Apool
