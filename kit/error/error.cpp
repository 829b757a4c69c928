/*
 * Builds error records from a kind and a text, fills each option left absent with its default,
 * then raises the record or turns another exception into one. of_exn hands back the record of a
 * caught E unchanged; any other exception gets the given kind and its handler text.
 */
#include "kit/error/error.hpp"

namespace orvanekit::error::Error {

namespace {

std::optional<std::string> default_backtrace() {
  if (!Error_core::backtrace_recording()) return std::nullopt;
  return Error_core::raw_backtrace_to_string(Error_core::current_raw_backtrace());
}

}  // namespace

t mk_error(const opts& o, const Kind::t& kind, std::string text) {
  Error_core::stack st = o.stack ? *o.stack : Error_core::stack{};
  std::string process = o.process ? *o.process : Error_core::detail::current_process_name();
  // Only an absent bt falls back to the default, so a bt given in opts is kept even while
  // recording is off.
  std::optional<std::string> bt = o.bt ? o.bt : default_backtrace();
  message m{std::move(text), o.data ? *o.data : Data::empty(), std::move(bt)};
  return t{std::move(process), kind, std::move(m), std::move(st)};
}

void fail(const opts& o, const Kind::t& kind, std::string text) {
  Error_core::raise_err(mk_error(o, kind, std::move(text)));
}

message message_(std::string text, std::optional<std::string> bt) {
  return message{std::move(text), Data::empty(), std::move(bt)};
}

t of_exn(const Kind::t& kind, const std::exception_ptr& x, std::optional<raw_backtrace> bt) {
  try {
    std::rethrow_exception(x);
  } catch (const E& e) {
    return e.err();
  } catch (...) {
  }
  opts o;
  o.stack = Error_core::stack{};
  // Without a given backtrace o.bt stays absent, so mk_error takes the default one.
  if (bt) o.bt = Error_core::raw_backtrace_to_string(*bt);
  return mk_error(o, kind, Error_core::detail::exn_text(x));
}

namespace detail {
void unwrap_none() { fail(Kind::generic_internal_error(), "Expected `Some _`, got `None`."); }
}  // namespace detail

void init() {
  Kind::init();
  Error_core::init();
}

}  // namespace orvanekit::error::Error
