// Log tags kept in the current task's task-local storage, so that every
// message logged while a task runs carries the task's tags.  Outside a task
// there are none.
#pragma once

#include <string>
#include <utility>

#include "kit/common/containers.hpp"
#include "kit/logs/logs.hpp"
#include "kit/log/task_pool.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::log::Log_ctx {

// Tag name -> (definition, value); a later definition with the same name
// replaces an earlier one.
using ctx_map = common::Str_map<Logs::tag_value>;

const Task_pool::key<ctx_map>& key();

// A new tag definition (documentation "undocumented" by default).
template <class T>
Logs::tag<T> create_tag(std::string name, typename Logs::tag_def<T>::printer p, std::string doc = "undocumented") {
  return Logs::make_tag<T>(std::move(name), std::move(doc), std::move(p));
}

// The current task's map, or the empty map.
ctx_map current_map();

// The tags of the current task (none outside a task).
Logs::tag_set get_tags_from_ctx();

// Binds the tag for the current task; outside a task nothing happens.
void set_tag_value(Logs::tag_value tv);
template <class T>
void set_tag(const Logs::tag<T>& def, T v) {
  set_tag_value(Logs::tag_value{def, std::any(std::move(v))});
}

// Runs f with the tag bound for the current task, then restores the previous
// tags.  Outside a task: Task_pool::No_current_task, f not called.
template <class T, class F>
decltype(auto) with_tag(const Logs::tag<T>& def, T v, F&& f) {
  ctx_map m;
  try {
    m = current_map();
  } catch (...) {
    return std::forward<F>(f)();
  }
  const std::string name = def->name();
  return Task_pool::with_value(key(), m.add(name, Logs::tag_value{def, std::any(std::move(v))}), std::forward<F>(f));
}

// Start-up: makes the task-local key.  Idempotent.
void init();

}  // namespace orvanekit::log::Log_ctx
