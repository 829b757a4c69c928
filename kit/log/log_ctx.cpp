/*
 * Creates the task-local key for tag maps once, on first use, then reads or replaces the current
 * task's map through that key.
 */
#include "kit/log/log_ctx.hpp"

#include <mutex>
#include <optional>

namespace orvanekit::log::Log_ctx {

namespace {
std::optional<Task_pool::key<ctx_map>>& key_cell() {
  static std::optional<Task_pool::key<ctx_map>> k;
  return k;
}
}  // namespace

// Calls init first so the cell is filled before it is dereferenced.
const Task_pool::key<ctx_map>& key() {
  init();
  return *key_cell();
}

// A task with no map set yet also yields the empty map.
ctx_map current_map() {
  if (Task_pool::current_task() == nullptr) return ctx_map{};
  auto m = Task_pool::get(key());
  return m ? *m : ctx_map{};
}

Logs::tag_set get_tags_from_ctx() {
  Logs::tag_set s;
  for (const auto& [name, tv] : current_map()) s = s.add_value(tv);
  return s;
}

void set_tag_value(Logs::tag_value tv) {
  try {
    if (Task_pool::current_task() == nullptr) return;
    const std::string name = tv.def->name();
    // Stores a new map: a copy of the current one with this name's entry replaced. Any error is
    // swallowed.
    Task_pool::set(key(), current_map().add(name, std::move(tv)));
  } catch (...) {
    // Nothing is reported.
  }
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] { key_cell().emplace(Task_pool::key<ctx_map>::create()); });
}

}  // namespace orvanekit::log::Log_ctx
