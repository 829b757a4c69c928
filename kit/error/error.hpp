// Making, raising and catching structured errors.
//
// Everything of Error_core is available here under the same names, together
// with the constructors: an error record or a message from a text or a
// format, raising at once, turning any exception into an error record,
// running code under a guard that adds context to the errors escaping it,
// catching errors into a result, and unwrapping options and results.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "kit/error/error_core.hpp"

namespace orvanekit::error::Error {

using Error_core::add_bt;
using Error_core::add_ctx;
using Error_core::add_data;
using Error_core::backtrace_recording;
using Error_core::context_separator;
using Error_core::current_raw_backtrace;
using Error_core::data;
using Error_core::E;
using Error_core::get;
using Error_core::get_data;
using Error_core::guard;
using Error_core::guard_pass;
using Error_core::message;
using Error_core::message_of_braxel;
using Error_core::message_to_braxel;
using Error_core::of_braxel;
using Error_core::pp;
using Error_core::pp_bt;
using Error_core::pp_data;
using Error_core::pp_message;
using Error_core::pp_result;
using Error_core::pp_stack;
using Error_core::pp_text;
using Error_core::pp_with;
using Error_core::raise_err;
using Error_core::raw_backtrace;
using Error_core::raw_backtrace_to_string;
using Error_core::result;
using Error_core::result_of_braxel;
using Error_core::result_to_braxel;
using Error_core::set_record_backtrace;
using Error_core::show;
using Error_core::show_message;
using Error_core::show_result;
using Error_core::stack;
using Error_core::stack_of_braxel;
using Error_core::stack_to_braxel;
using Error_core::t;
using Error_core::to_braxel;
using Error_core::unwrap;

// The optional arguments of the error constructors.  Absent ones take: the
// empty stack, the current process name, the empty data map, and the default
// backtrace (none while backtrace recording is off).
struct opts {
  std::optional<Error_core::stack> stack;
  std::optional<std::string> process;
  std::optional<Data::t> data;
  std::optional<std::string> bt;
};

t mk_error(const opts& o, const Kind::t& kind, std::string text);
inline t mk_error(const Kind::t& kind, std::string text) { return mk_error(opts{}, kind, std::move(text)); }

[[noreturn]] void fail(const opts& o, const Kind::t& kind, std::string text);
[[noreturn]] inline void fail(const Kind::t& kind, std::string text) { fail(opts{}, kind, std::move(text)); }

// The text formatted with the pretty-printer (default margin).
template <class... A>
t mk_errorf(const opts& o, const Kind::t& kind, pp::format_string<A...> fmt, const A&... args) {
  return mk_error(o, kind, pp::spf(fmt, args...));
}
template <class... A>
t mk_errorf(const Kind::t& kind, pp::format_string<A...> fmt, const A&... args) {
  return mk_error(opts{}, kind, pp::spf(fmt, args...));
}
template <class... A>
[[noreturn]] void failf(const opts& o, const Kind::t& kind, pp::format_string<A...> fmt, const A&... args) {
  fail(o, kind, pp::spf(fmt, args...));
}
template <class... A>
[[noreturn]] void failf(const Kind::t& kind, pp::format_string<A...> fmt, const A&... args) {
  fail(opts{}, kind, pp::spf(fmt, args...));
}

// {text; empty data; bt as given}: no default backtrace is taken.
message message_(std::string text, std::optional<std::string> bt = std::nullopt);
template <class... A>
message messagef(pp::format_string<A...> fmt, const A&... args) {
  return message_(pp::spf(fmt, args...));
}
struct message_opts {
  std::optional<std::string> bt;
};
template <class... A>
message messagef(const message_opts& o, pp::format_string<A...> fmt, const A&... args) {
  return message_(pp::spf(fmt, args...), o.bt);
}

// An E gives its record unchanged (kind and backtrace ignored); any other
// exception an error of the kind whose text is the exception's handler text.
t of_exn(const Kind::t& kind, const std::exception_ptr& x, std::optional<raw_backtrace> bt = std::nullopt);
inline t of_exn_bt(const Kind::t& kind, const std::exception_ptr& x, raw_backtrace bt) {
  return of_exn(kind, x, std::move(bt));
}

// A guard whose context message is {text; empty data; no backtrace}.
template <class Body>
auto guards(std::string text, Body&& body) -> decltype(std::forward<Body>(body)()) {
  return guard([&text] { return message_(text); }, std::forward<Body>(body));
}
template <class Pass, class Body>
auto guards_pass(const Pass& pass, std::string text, Body&& body) -> decltype(std::forward<Body>(body)()) {
  return guard_pass(pass, [&text] { return message_(text); }, std::forward<Body>(body));
}

// Hands a builder the means to format a context message.
struct message_formatter {
  template <class... A>
  message operator()(pp::format_string<A...> fmt, const A&... args) const {
    return message_(pp::spf(fmt, args...));
  }
};

// A guard whose context message comes from `builder(message_formatter{})`;
// the builder only runs when an exception escapes the body.
template <class Builder, class Body>
auto guardf(const Builder& builder, Body&& body) -> decltype(std::forward<Body>(body)()) {
  return guard([&builder] { return builder(message_formatter{}); }, std::forward<Body>(body));
}
template <class Pass, class Builder, class Body>
auto guardf_pass(const Pass& pass, const Builder& builder, Body&& body) -> decltype(std::forward<Body>(body)()) {
  return guard_pass(pass, [&builder] { return builder(message_formatter{}); }, std::forward<Body>(body));
}

// The body's value as Ok; an escaping E as Error of its record; any other
// exception as Error of `of_exn` of the kind.  Never throws.  A body returning
// nothing gives a result over std::monostate.
template <class Body>
auto try_catch(const Kind::t& kind, Body&& body) {
  using R = decltype(std::forward<Body>(body)());
  using A = std::conditional_t<std::is_void_v<R>, std::monostate, std::decay_t<R>>;
  try {
    if constexpr (std::is_void_v<R>) {
      std::forward<Body>(body)();
      return result<A>(braxel::Util::Ok<A>{A{}});
    } else {
      return result<A>(braxel::Util::Ok<A>{std::forward<Body>(body)()});
    }
  } catch (const E& e) {
    return result<A>(braxel::Util::Error<t>{e.err()});
  } catch (...) {
    return result<A>(braxel::Util::Error<t>{of_exn(kind, std::current_exception(), Error_core::current_raw_backtrace())});
  }
}

// A present value; an absent one fails with kind "GenericInternalError" and
// the text "Expected `Some _`, got `None`.".
namespace detail {
[[noreturn]] void unwrap_none();
}
template <class V>
V unwrap_opt(std::optional<V> v) {
  if (!v) detail::unwrap_none();
  return std::move(*v);
}

// Formats into a string and hands it to `k`.
template <class K, class... A>
auto pp_(const K& k, pp::format_string<A...> fmt, const A&... args) {
  return k(pp::spf(fmt, args...));
}

// Map and iteration over the success value; an Error stays as it is.
template <class F, class A>
auto map_result(const F& f, const result<A>& r) -> result<std::decay_t<std::invoke_result_t<const F&, const A&>>> {
  using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
  if (const auto* o = std::get_if<braxel::Util::Ok<A>>(&r)) return braxel::Util::Ok<B>{f(o->value)};
  return std::get<braxel::Util::Error<t>>(r);
}
template <class F, class A>
void iter_result(const F& f, const result<A>& r) {
  if (const auto* o = std::get_if<braxel::Util::Ok<A>>(&r)) f(o->value);
}

// Start-up of the error modules, in order: kinds, data, records.  Idempotent.
void init();

}  // namespace orvanekit::error::Error
