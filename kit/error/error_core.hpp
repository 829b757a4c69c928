// The structured error of the whole system.
//
// An error record names the process that made it, its kind, a main message
// and a stack of context messages (the newest first).  A message is a text
// (possibly of several lines), a data map and an optional backtrace text.
// Records are immutable values; `E` is the exception that carries one.
//
// Printing: `pp` / `show` (the handler's text for an uncaught error, with the
// colour tags "Red" and "Blue" rendered as ANSI sequences while the colour
// switch of the pretty-printer is on), `pp_message`, `pp_stack`, `pp_result`.
// Braxel: a message is the array [msg, data, bt], an error the array
// [process, kind, msg, stack]; `result_to_braxel` / `result_of_braxel` put an
// error record on the Error side of a result.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/braxel/result.hpp"
#include "kit/common/exn.hpp"
#include "kit/error/data.hpp"
#include "kit/error/kind.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::error::Error_core {

struct message {
  std::string msg;
  Data::t data;
  std::optional<std::string> bt;
};

// Context entries, the newest first.
using stack = std::vector<message>;

struct t {
  std::string process;
  Kind::t kind;
  message msg;
  Error_core::stack stack;
};

// A raw backtrace, as the runtime records it for a raised exception.
struct raw_backtrace {
  std::string text;
};
inline const std::string& raw_backtrace_to_string(const raw_backtrace& b) noexcept { return b.text; }

// The runtime's switch that records exception backtraces.  Off: no error text
// depends on a runtime backtrace, and backtrace parts are never printed.
void set_record_backtrace(bool on) noexcept;
bool backtrace_recording() noexcept;
// The backtrace of the exception being handled, as far as it was recorded
// (empty while recording is off).
raw_backtrace current_raw_backtrace();

// The exception that carries an error record (with the raw backtrace it was
// raised with).  Its handler text is `show` of the record.
class E : public common::Exn {
 public:
  explicit E(t err, raw_backtrace bt = {}) : err_(std::move(err)), bt_(std::move(bt)) {}
  const t& err() const noexcept { return err_; }
  const raw_backtrace& backtrace() const noexcept { return bt_; }
  std::string to_string() const override;

 private:
  t err_;
  raw_backtrace bt_;
};

// Logs "(@[util.error.raise %s@])" with the main message's text at debug
// level on the default log source, then throws E (with `bt` as its backtrace).
[[noreturn]] void raise_err(std::optional<raw_backtrace> bt, t err);
[[noreturn]] inline void raise_err(t err) { raise_err(std::nullopt, std::move(err)); }

// The error with `m` put in front of its stack.
t add_ctx(message m, t err);
// The main message's bt becomes `bt` when it had none, else `bt`, "\nin:\n", the old one.
t add_bt(const std::string& bt, t err);
// The main message's data with the field bound to the value.
template <class V>
t add_data(const Data::field<V>& f, V v, t err) {
  err.msg.data = Data::add(f, std::move(v), err.msg.data);
  return err;
}

inline const Data::t& data(const message& m) noexcept { return m.data; }
inline const Data::t& data(const t& e) noexcept { return e.msg.data; }
template <class V>
std::optional<V> get(const Data::field<V>& f, const message& m) {
  return Data::get(f, m.data);
}
template <class V>
std::optional<V> get_data(const Data::field<V>& f, const t& e) {
  return Data::get(f, e.msg.data);
}

// ---- Printers ----

void pp_text(pp::Formatter& f, const std::string& text);
void pp_message(pp::Formatter& f, const message& m);
std::string show_message(const message& m);
void pp_bt(pp::Formatter& f, const message& m);
void pp_data(pp::Formatter& f, const Data::t& d);
void pp_stack(pp::Formatter& f, const stack& s);
// `with_process` puts "[process]" in front of the kind in the header.
void pp_with(bool with_process, pp::Formatter& f, const t& err);
void pp(pp::Formatter& f, const t& err);
// Colour tags rendered while the pretty-printer's colour switch is on.
std::string show(const t& err);

// The 76 '-' characters printed above every context entry.
const std::string& context_separator();

// ---- Results whose Error side is an error record ----

template <class A>
using result = braxel::Util::result<A, t>;

template <class P, class A>
void pp_result(const P& pp_ok, pp::Formatter& f, const result<A>& r) {
  if (const auto* o = std::get_if<braxel::Util::Ok<A>>(&r)) {
    f.printf("(@[Ok %a@])", pp_ok, o->value);
  } else {
    f.printf("(@[Error %a@])", pp, std::get<braxel::Util::Error<t>>(r).value);
  }
}
template <class P, class A>
std::string show_result(const P& pp_ok, const result<A>& r) {
  return pp::render([&](pp::Formatter& f) { pp_result(pp_ok, f, r); });
}

// ---- Braxel ----

braxel::Encode::immediate message_to_braxel(braxel::Encode::t& e, const message& m);
message message_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);
braxel::Encode::immediate stack_to_braxel(braxel::Encode::t& e, const stack& s);
stack stack_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);
braxel::Encode::immediate to_braxel(braxel::Encode::t& e, const t& err);
t of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);

template <class W, class A>
braxel::Encode::immediate result_to_braxel(const W& w_ok, braxel::Encode::t& e, const result<A>& r) {
  return braxel::Util::to_braxel(w_ok, to_braxel, e, r);
}
template <class R>
auto result_of_braxel(const R& r_ok, braxel::Decode::t& d, braxel::Decode::offset o) {
  return braxel::Util::of_braxel(r_ok, of_braxel, d, o);
}

// ---- Guards ----

namespace detail {
// The handler text of an exception that is not an E.
std::string exn_text(const std::exception_ptr& x);
std::string current_process_name();
}  // namespace detail

// Runs `body`.  An error record escaping it gets the message of `ctx()` (with
// the escaping exception's backtrace as its bt) in front of its stack and is
// raised again.  Another exception x: when `pass(x)` holds it is raised again
// unchanged; otherwise it becomes an error of kind "GenericInternalError"
// whose text is x's, with the message of `ctx()` as its one context entry.
template <class Pass, class Ctx, class Body>
auto guard_pass(const Pass& pass, const Ctx& ctx, Body&& body) -> decltype(std::forward<Body>(body)()) {
  try {
    return std::forward<Body>(body)();
  } catch (const E& e) {
    raw_backtrace bt = e.backtrace();
    message c = ctx();
    c.bt = raw_backtrace_to_string(bt);
    raise_err(bt, add_ctx(std::move(c), e.err()));
  } catch (...) {
    std::exception_ptr x = std::current_exception();
    if (pass(x)) throw;
    raw_backtrace bt = current_raw_backtrace();
    t e0{detail::current_process_name(), Kind::generic_internal_error(),
         message{detail::exn_text(x), Data::empty(), raw_backtrace_to_string(bt)}, {}};
    raise_err(bt, add_ctx(ctx(), std::move(e0)));
  }
}

// `guard_pass` with a predicate that lets nothing through.
template <class Ctx, class Body>
auto guard(const Ctx& ctx, Body&& body) -> decltype(std::forward<Body>(body)()) {
  return guard_pass([](const std::exception_ptr&) { return false; }, ctx, std::forward<Body>(body));
}

// The value of an Ok; an Error is raised with `raise_err`.
template <class A>
A unwrap(result<A> r) {
  if (auto* o = std::get_if<braxel::Util::Ok<A>>(&r)) return std::move(o->value);
  raise_err(std::move(std::get<braxel::Util::Error<t>>(r).value));
}

// Start-up: registers the declarations of message, stack and t, and makes the
// context separator.  Idempotent.
void init();

}  // namespace orvanekit::error::Error_core
