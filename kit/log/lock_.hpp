// A value paired with a mutex (not re-entrant: f must not take the same lock).
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace orvanekit::log::Lock_ {

template <class T>
struct t {
  T content;
  std::mutex mutex;
  explicit t(T v) : content(std::move(v)) {}
};

template <class T>
std::shared_ptr<t<T>> create(T v) {
  return std::make_shared<t<T>>(std::move(v));
}

// Runs f on the content with the mutex held; unlocks also when f raises.
template <class T, class F>
decltype(auto) with_(t<T>& l, F&& f) {
  std::lock_guard<std::mutex> g(l.mutex);
  return std::forward<F>(f)(l.content);
}
template <class T, class F>
decltype(auto) with_(const std::shared_ptr<t<T>>& l, F&& f) {
  return with_(*l, std::forward<F>(f));
}

}  // namespace orvanekit::log::Lock_
