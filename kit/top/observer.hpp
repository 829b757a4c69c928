// A publish-subscribe registry that is safe to use from several threads: the
// subscribers are an immutable map (by subscription id, so in subscription
// order) held in one shared cell (common::Shared_cell) and replaced whole by
// compare-and-set; no lock is held while a callback runs.
//
// `emit` visits a snapshot of the subscribers: subscriptions made or removed
// meanwhile take effect from the next emit.  A callback that throws
// `Unsubscribe` is removed and the emit goes on; any other exception ends the
// emit and reaches the caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "kit/common/containers.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/shared_cell.hpp"

namespace orvanekit::Observer {

// Thrown by a callback to remove itself.
class Unsubscribe : public common::Exn {
 public:
  std::string to_string() const override { return "Orvanekit.Observer.Unsubscribe"; }
};

using sub_id = std::int64_t;

template <class E>
class t {
 public:
  using callback = std::function<void(const E&)>;
  using subs = common::Int_map<callback>;

  t() : subs_(std::make_shared<const subs>()) {}
  t(const t&) = delete;
  t& operator=(const t&) = delete;

  void emit(const E& x) { visit(snapshot(), x); }

  template <class Make>
  void emit_lazy(Make&& make) {
    auto snap = snapshot();
    if (snap->is_empty()) return;
    const E x = make();
    visit(snap, x);
  }

  sub_id subscribe(callback f) {
    const sub_id id = next_id_.fetch_add(1);
    update([&](const subs& m) { return m.add(id, f); });
    return id;
  }
  void subscribe_(callback f) { (void)subscribe(std::move(f)); }

  void unsubscribe(sub_id id) {
    update([&](const subs& m) { return m.remove(id); });
  }

  std::int64_t n_subscribers() const { return static_cast<std::int64_t>(snapshot()->cardinal()); }
  bool has_subscribers() const { return !snapshot()->is_empty(); }

  std::shared_ptr<const subs> snapshot() const { return subs_.load(std::memory_order_acquire); }

 private:
  template <class F>
  void update(F&& f) {
    std::shared_ptr<const subs> cur = subs_.load(std::memory_order_acquire);
    for (;;) {
      auto next = std::make_shared<const subs>(f(*cur));
      if (subs_.compare_exchange_weak(cur, next, std::memory_order_acq_rel, std::memory_order_acquire)) return;
    }
  }

  void visit(const std::shared_ptr<const subs>& snap, const E& x) {
    for (const auto& [id, cb] : *snap) {
      try {
        cb(x);
      } catch (const Unsubscribe&) {
        unsubscribe(id);
      }
    }
  }

  std::atomic<sub_id> next_id_{0};
  common::Shared_cell<const subs> subs_;
};

template <class E>
using observer = std::shared_ptr<t<E>>;

template <class E>
observer<E> create() {
  return std::make_shared<t<E>>();
}

template <class E>
void emit(const observer<E>& o, const E& x) {
  o->emit(x);
}
template <class E, class Make>
void emit_lazy(const observer<E>& o, Make&& make) {
  o->emit_lazy(std::forward<Make>(make));
}
template <class E, class F>
sub_id subscribe(const observer<E>& o, F&& f) {
  return o->subscribe(typename t<E>::callback(std::forward<F>(f)));
}
template <class E, class F>
void subscribe_(const observer<E>& o, F&& f) {
  o->subscribe_(typename t<E>::callback(std::forward<F>(f)));
}
template <class E>
void unsubscribe(const observer<E>& o, sub_id id) {
  o->unsubscribe(id);
}
template <class E>
std::int64_t n_subscribers(const observer<E>& o) {
  return o->n_subscribers();
}
template <class E>
bool has_subscribers(const observer<E>& o) {
  return o->has_subscribers();
}

// Every event of `src` is emitted on `dst` (to dst's subscribers at that
// moment).  The forwarding stays for the life of src.
template <class E>
void forward(const observer<E>& src, const observer<E>& dst) {
  src->subscribe_([dst](const E& x) { dst->emit(x); });
}

// Subscribes f, runs body, and removes the subscription when body returns or raises.
template <class E, class F, class Body>
decltype(auto) with_subscribe(const observer<E>& o, F&& f, Body&& body) {
  const sub_id id = subscribe(o, std::forward<F>(f));
  struct Remover {
    const observer<E>& o;
    sub_id id;
    ~Remover() { o->unsubscribe(id); }
  } remover{o, id};
  return std::forward<Body>(body)();
}

}  // namespace orvanekit::Observer
