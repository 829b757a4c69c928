/*
 * Implements the record's runtime parts: the backtrace switch, raising with a debug log line,
 * adding context and backtraces, printing, braxel conversion and start-up registration. Printing
 * nests pp_text inside pp_message, pp_message inside pp_stack and pp_with, and pp_with under show.
 * Encoding and decoding walk the fields in the same order, with take stepping a cursor through
 * each array.
 */
#include "kit/error/error_core.hpp"

#include <atomic>

#include "kit/common/process.hpp"
#include "kit/logs/logs.hpp"
#include "kit/logs/trace.hpp"
#include "kit/typereg/typereg.hpp"

namespace orvanekit::error::Error_core {

namespace {

// Atomic, so different threads can flip and read the switch without a data race.
std::atomic<bool> record_backtrace{false};

namespace Dec = braxel::Decode;
namespace Enc = braxel::Encode;
namespace Imm = braxel::Immediate;

// Reads the cursor's current item with r, then steps past it.
template <class R>
auto take(Dec::t& d, Dec::cursor& c, R&& r) {
  // A short array fails here with a decode error instead of reading past its last item.
  if (c.num_items <= 0) Dec::fail("Braxel: cursor: no more elements");
  auto x = r(d, c.off);
  Dec::consume(c);
  return x;
}

}  // namespace

void set_record_backtrace(bool on) noexcept { record_backtrace.store(on); }
bool backtrace_recording() noexcept { return record_backtrace.load(); }
raw_backtrace current_raw_backtrace() { return raw_backtrace{}; }

std::string E::to_string() const { return show(err_); }

void raise_err(std::optional<raw_backtrace> bt, t err) {
  log::Logs::debug(log::Logs::default_src(), "(@[util.error.raise %s@])", err.msg.msg);
  throw E(std::move(err), bt ? std::move(*bt) : raw_backtrace{});
}

t add_ctx(message m, t err) {
  // Inserting at the front keeps the stack newest first, so pp_stack, which walks it backwards,
  // prints this entry last.
  err.stack.insert(err.stack.begin(), std::move(m));
  return err;
}

t add_bt(const std::string& bt, t err) {
  if (!err.msg.bt) {
    err.msg.bt = bt;
  } else {
    err.msg.bt = bt + "\nin:\n" + *err.msg.bt;
  }
  return err;
}

// ---- Printers ----

void pp_text(pp::Formatter& f, const std::string& text) {
  f.printf("@[<v>");
  std::size_t start = 0;
  bool first = true;
  // Each line becomes its own item of the vertical box, joined by breaks. For example, "a\n\nb"
  // gives "a", an empty line, then "b". A trailing newline adds no empty line, because the loop
  // stops once start reaches the end.
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    if (!first) f.printf("@,");
    first = false;
    f.string(std::string_view(text).substr(start, end - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  f.printf("@]");
}

void pp_bt(pp::Formatter& f, const message& m) {
  if (!m.bt || m.bt->empty() || !backtrace_recording()) return;
  f.printf("@ backtrace:@ %a", pp_text, *m.bt);
}

void pp_data(pp::Formatter& f, const Data::t& d) { Data::pp_data(f, d); }

void pp_message(pp::Formatter& f, const message& m) {
  // An empty data map is left out together with the break that would come before it.
  if (Data::is_empty(m.data)) {
    f.printf("@[<v>%a%a@]", pp_text, m.msg, pp_bt, m);
  } else {
    f.printf("@[<v>%a@,%a%a@]", pp_text, m.msg, pp_data, m.data, pp_bt, m);
  }
}

std::string show_message(const message& m) { return pp::show(pp_message, m); }

const std::string& context_separator() {
  static const std::string sep(76, '-');
  return sep;
}

void pp_stack(pp::Formatter& f, const stack& s) {
  // Walking backwards puts the oldest context right after the main message and the newest at the
  // bottom, each under a separator line.
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    f.printf("@ %s@,@[<hv2>@{<Blue>Context@}:@ %a@]", context_separator(), pp_message, *it);
  }
}

void pp_with(bool with_process, pp::Formatter& f, const t& err) {
  auto print = [&] {
    std::string header = Kind::show(err.kind);
    if (with_process) header = "[" + err.process + "]" + header;
    f.printf("@[<v>@[<v2>@{<Red>Error@}%s:@ %a@]%a@]", header, pp_message, err.msg, pp_stack, err.stack);
  };
  // With a trace collector installed, the printing is recorded as an "error.pp" span; otherwise it
  // runs directly, with the same output.
  if (log::Trace::collector_installed()) {
    log::Trace::with_span("src/error/error_core", 128, "error.pp", print);
  } else {
    print();
  }
}

void pp(pp::Formatter& f, const t& err) { pp_with(false, f, err); }

std::string show(const t& err) {
  pp::Formatter f;
  // Tags are switched on so the Red and Blue tags written by pp_with take effect in this string.
  f.set_tags(true);
  pp(f, err);
  return f.take_contents();
}

// ---- Braxel ----

Enc::immediate message_to_braxel(Enc::t& e, const message& m) {
  // The optional bt is written as null or as a one-item array holding its string, the two forms
  // message_of_braxel accepts.
  Enc::immediate bt = Imm::null;
  if (m.bt) bt = Enc::array(e, {Imm::string(*m.bt)});
  Enc::immediate data = Data::to_braxel(e, m.data);
  return Enc::array(e, {Imm::string(m.msg), std::move(data), std::move(bt)});
}

message message_of_braxel(Dec::t& d, Dec::offset o) {
  Dec::cursor c = Dec::array(d, o);
  message m;
  m.msg = take(d, c, Dec::string);
  m.data = take(d, c, Data::of_braxel);
  m.bt = take(d, c, [](Dec::t& dd, Dec::offset io) -> std::optional<std::string> {
    Dec::value v = Dec::read(dd, io);
    if (std::holds_alternative<Dec::Null>(v)) return std::nullopt;
    auto* a = std::get_if<Dec::Array>(&v);
    if (a == nullptr || a->c.num_items != 1) Dec::fail("expected an option (null or 1-item list)");
    return Dec::string(dd, a->c.off);
  });
  return m;
}

Enc::immediate stack_to_braxel(Enc::t& e, const stack& s) { return Enc::list_of(message_to_braxel, e, s); }

stack stack_of_braxel(Dec::t& d, Dec::offset o) { return Dec::list_of(message_of_braxel, d, o); }

Enc::immediate to_braxel(Enc::t& e, const t& err) {
  // The nested parts are encoded into e first. Their immediates then go into the outer array in
  // the order process, kind, msg, stack, which is the order of_braxel reads them back.
  Enc::immediate st = stack_to_braxel(e, err.stack);
  Enc::immediate msg = message_to_braxel(e, err.msg);
  Enc::immediate kind = Kind::to_braxel(e, err.kind);
  return Enc::array(e, {Imm::string(err.process), std::move(kind), std::move(msg), std::move(st)});
}

t of_braxel(Dec::t& d, Dec::offset o) {
  Dec::cursor c = Dec::array(d, o);
  t err;
  err.process = take(d, c, Dec::string);
  err.kind = take(d, c, Kind::of_braxel);
  err.msg = take(d, c, message_of_braxel);
  err.stack = take(d, c, stack_of_braxel);
  return err;
}

// ---- Guards ----

namespace detail {

std::string exn_text(const std::exception_ptr& x) {
  try {
    std::rethrow_exception(x);
  } catch (const std::exception& e) {
    return common::exn_to_string(e);
  } catch (...) {
    // Exceptions not derived from std::exception have no text to read, so they all get this same
    // fixed text.
    return "Failure(\"unknown exception\")";
  }
}

std::string current_process_name() { return common::Global_process_data::get_process_name(); }

}  // namespace detail

void init() {
  // The flag makes every call after the first return at once, so the declarations are registered
  // only once.
  static bool done = false;
  if (done) return;
  done = true;
  namespace Te = typereg::Ty_expr;
  namespace Td = typereg::Ty_def;
  const char* path = "Orvanekit_error__Error_core";
  auto str = Te::cstor("string", {});
  auto& reg = typereg::global();
  typereg::declare(reg, "_none_",
                   {Td::t{path,
                          "message",
                          {},
                          Td::Record{{{"msg", str},
                                      {"data", Te::cstor("Data.t", {})},
                                      {"bt", Te::cstor("option", {str})}}},
                          false}});
  typereg::declare(reg, "_none_",
                   {Td::t{path, "stack", {}, Td::Alias{Te::cstor("list", {Te::cstor("message", {})})}, false}});
  // message and stack are declared before t, whose fields name them.
  typereg::declare(reg, "_none_",
                   {Td::t{path,
                          "t",
                          {},
                          Td::Record{{{"process", str},
                                      {"kind", Te::cstor("Kind.t", {})},
                                      {"msg", Te::cstor("message", {})},
                                      {"stack", Te::cstor("stack", {})}}},
                          false}});
  (void)context_separator();
}

}  // namespace orvanekit::error::Error_core
