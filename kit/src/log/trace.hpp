// The tracing facility: an optional process-wide trace collector and spans.
//
// Header-only and inert: nothing installs a collector, so every span runs its
// function directly, at the cost of one check.
#pragma once

#include <utility>

namespace orvanekit::log::Trace {

// Whether a trace collector is installed.
inline bool collector_installed() noexcept { return false; }

// Runs `f` inside a span named `name` (source file and line of the caller)
// when a collector is installed; otherwise just runs it.
template <class F>
decltype(auto) with_span(const char* file, int line, const char* name, F&& f) {
  (void)file;
  (void)line;
  (void)name;
  return std::forward<F>(f)();
}

}  // namespace orvanekit::log::Trace
