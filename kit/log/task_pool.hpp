// The task pool's task-local storage, as the logging context needs it.
//
// A task is a unit of work that a pool runs on some thread; while it runs, the
// thread's slot names it.  Each task carries its own task-local values, under
// typed keys.  The command starts no pool, so a plain run has no current task:
// reads give nothing and scoped setting fails with `No_current_task`.
// `run_in_task` runs a function as a task on the calling thread (tests and
// any future pool use it).
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "kit/common/exn.hpp"

namespace orvanekit::log::Task_pool {

// Setting a task-local value outside any task.
class No_current_task : public common::Exn {
 public:
  std::string to_string() const override { return "Task_pool.No_current_task"; }
};

struct task {
  std::map<std::uint64_t, std::any> locals;
};

namespace detail {
std::uint64_t fresh_key_id() noexcept;
task*& slot() noexcept;
}  // namespace detail

// The task running on this thread, or null.
inline task* current_task() noexcept { return detail::slot(); }

template <class T>
class key {
 public:
  static key create() { return key(detail::fresh_key_id()); }
  std::uint64_t id() const noexcept { return id_; }

 private:
  explicit key(std::uint64_t id) : id_(id) {}
  std::uint64_t id_;
};

// The current task's value for the key; nothing outside a task or when unset.
template <class T>
std::optional<T> get(const key<T>& k) {
  task* t = current_task();
  if (t == nullptr) return std::nullopt;
  auto it = t->locals.find(k.id());
  if (it == t->locals.end()) return std::nullopt;
  return *std::any_cast<T>(&it->second);
}

// Sets the current task's value; throws No_current_task outside a task.
template <class T>
void set(const key<T>& k, T v) {
  task* t = current_task();
  if (t == nullptr) throw No_current_task();
  t->locals.insert_or_assign(k.id(), std::any(std::move(v)));
}

// Runs f with the key bound to v for the current task, then puts the previous
// binding back (also when f raises).  Throws No_current_task outside a task,
// without calling f.
template <class T, class F>
decltype(auto) with_value(const key<T>& k, T v, F&& f) {
  task* t = current_task();
  if (t == nullptr) throw No_current_task();
  std::optional<std::any> prev;
  if (auto it = t->locals.find(k.id()); it != t->locals.end()) prev = it->second;
  t->locals.insert_or_assign(k.id(), std::any(std::move(v)));
  struct Restore {
    task* t;
    std::uint64_t id;
    std::optional<std::any>& prev;
    ~Restore() {
      if (prev) t->locals.insert_or_assign(id, std::move(*prev));
      else t->locals.erase(id);
    }
  } restore{t, k.id(), prev};
  return std::forward<F>(f)();
}

// Runs f as a fresh task on this thread; the previous task (if any) is the
// current one again afterwards.
template <class F>
decltype(auto) run_in_task(F&& f) {
  task tk;
  task*& s = detail::slot();
  task* saved = s;
  s = &tk;
  struct Restore {
    task*& s;
    task* saved;
    ~Restore() { s = saved; }
  } restore{s, saved};
  return std::forward<F>(f)();
}

}  // namespace orvanekit::log::Task_pool
