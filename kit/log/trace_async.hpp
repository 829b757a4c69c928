// A thin layer over the tracing facility: spans run around a function (inert
// when no collector is installed), span kinds, links between spans,
// exceptions recorded on spans, async parents, and service and deployment
// attributes.  The extra information reaches the collector as extension
// events (a collector that does not know them ignores them) or span data.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/cells.hpp"
#include "kit/logs/trace.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::log::Trace_async {

using Trace::explicit_span;

enum class span_kind : int { SK_client = 0, SK_server = 1, SK_internal = 2, SK_producer = 3, SK_consumer = 4 };

inline bool equal_span_kind(span_kind a, span_kind b) noexcept { return a == b; }
void pp_span_kind(pp::Formatter& f, const span_kind& k);
std::string show_span_kind(span_kind k);

ORVANEKIT_DERIVE_CODEC(span_kind)

// ---- Extension events ----

struct Ev_link_span : Trace::extension_event {
  explicit_span a, b;
  Ev_link_span(explicit_span x, explicit_span y) : a(x), b(y) {}
};
struct Ev_record_exn : Trace::extension_event {
  explicit_span span;
  std::exception_ptr exn;
  std::string backtrace;
  bool error;
  Ev_record_exn(explicit_span s, std::exception_ptr x, std::string bt, bool err)
      : span(s), exn(std::move(x)), backtrace(std::move(bt)), error(err) {}
};
struct Ev_push_async_parent : Trace::extension_event {
  explicit_span span;
  explicit Ev_push_async_parent(explicit_span s) : span(s) {}
};
struct Ev_pop_async_parent : Trace::extension_event {
  explicit_span span;
  explicit Ev_pop_async_parent(explicit_span s) : span(s) {}
};
struct Ev_set_span_kind : Trace::extension_event {
  explicit_span span;
  span_kind kind;
  Ev_set_span_kind(explicit_span s, span_kind k) : span(s), kind(k) {}
};

// What `with_span` hands to its function.
struct span_handle {
  explicit_span span = Trace::dummy_explicit_span;
  explicit_span async_parent = Trace::dummy_explicit_span;
};

void link_spans(explicit_span a, explicit_span b);
void set_span_kind(explicit_span s, span_kind k);
void add_exn_to_span(bool error, explicit_span s, std::exception_ptr exn, std::string backtrace);
void push_async_parent(explicit_span s);
void pop_async_parent(explicit_span s);

// push, f, pop (also when f raises).
template <class F>
decltype(auto) with_async_parent(explicit_span s, F&& f) {
  push_async_parent(s);
  struct Pop {
    explicit_span s;
    ~Pop() { pop_async_parent(s); }
  } pop{s};
  return std::forward<F>(f)();
}

// The hooks called on every span that `with_span` opens (last added first).
void add_auto_enrich_span(std::function<void(explicit_span)> hook);
std::shared_ptr<const std::vector<std::function<void(explicit_span)>>> auto_enrich_hooks();

void enrich_span_service(std::optional<std::string> version, explicit_span s);
void enrich_span_deployment(std::optional<std::string> id, std::optional<std::string> name,
                            const std::string& env_name, explicit_span s);

// The typed key of the heterogeneous maps made at start-up (unused).
const braxel::Decode::hmap_key<span_handle>& key();

struct span_opts {
  Trace::level level = Trace::default_level;
  std::optional<explicit_span> parent;
  std::function<Trace::data()> data;
  const char* fun_name = nullptr;
};

namespace detail {
explicit_span open_span(const span_opts& o, const char* file, int line, const char* name);
void close_span(explicit_span s);
void call_hooks(explicit_span s);
// Whether a parent was given, and which.  Out of line, so that no caller's
// optimiser follows the options' optional parent into a false "may be used
// uninitialized" warning.
bool given_parent(const span_opts& o, explicit_span& parent) noexcept;
}  // namespace detail

// Runs f(handle) inside a span when a collector is installed and the level is
// enabled; otherwise with the dummy span (inside the given parent's
// push/pop when a collector is installed and a parent is given).
template <class F>
decltype(auto) with_span(const span_opts& o, const char* file, int line, const char* name, F&& f) {
  using R = std::invoke_result_t<F&, const span_handle&>;
  Trace::Collector* c = Trace::get_collector();
  if (c != nullptr && Trace::enabled(o.level)) {
    explicit_span s = detail::open_span(o, file, line, name);
    push_async_parent(s);
    if (!Trace::is_dummy(s)) detail::call_hooks(s);
    const span_handle h{s, s};
    auto run = [&]() -> R {
      try {
        return f(h);
      } catch (...) {
        add_exn_to_span(true, s, std::current_exception(), {});
        pop_async_parent(s);
        detail::close_span(s);
        throw;
      }
    };
    if constexpr (std::is_void_v<R>) {
      run();
      pop_async_parent(s);
      detail::close_span(s);
    } else {
      R r = run();
      pop_async_parent(s);
      detail::close_span(s);
      return r;
    }
  } else if (explicit_span parent; c != nullptr && detail::given_parent(o, parent)) {
    const span_handle h{Trace::dummy_explicit_span, parent};
    return with_async_parent(parent, [&]() -> R { return f(h); });
  } else {
    return f(span_handle{});
  }
}

// Start-up: fills the codec cells and makes the key.  Idempotent.
void init();

}  // namespace orvanekit::log::Trace_async
