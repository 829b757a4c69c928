/*
 * Gives log events a printer, a binary Braxel codec and a JSON conversion. Printing and Braxel
 * follow the derived record description, in which the level and meta values delegate to their own
 * operations. JSON is built and read by hand. JSON decoding turns every failure into a returned
 * error value instead of raising. The codec cell is bound to the local write and read functions
 * and is completed by init.
 */
#include "kit/log/log_event.hpp"

#include <exception>

#include "kit/common/exn.hpp"
#include "kit/derive/cells.hpp"
#include "kit/derive/print.hpp"
#include "kit/derive/read.hpp"
#include "kit/derive/write.hpp"
#include "kit/top/ansi_clean.hpp"
#include "kit/error/error.hpp"

namespace orvanekit::derive {

// The level and the meta values go through their own companions.
constexpr Ops<log::Log_level::t> derive_ops(Tag<log::Log_level::t>) {
  return {.unit = "Orvanekit_log__Log_level",
          .name = "t",
          .pp = &log::Log_level::pp,
          .to_braxel = &log::Log_level::to_braxel,
          .of_braxel = &log::Log_level::of_braxel};
}
constexpr Ops<log::Log_meta::t> derive_ops(Tag<log::Log_meta::t>) {
  return {.unit = "Orvanekit_log__Log_meta",
          .name = "t",
          .pp = &log::Log_meta::pp,
          .to_braxel = &log::Log_meta::to_braxel,
          .of_braxel = &log::Log_meta::of_braxel};
}

}  // namespace orvanekit::derive

namespace orvanekit::log::Log_event {

// Printed as a record, written as the array [lvl; ts; msg; src; meta] with
// each meta entry the pair (key, value).
constexpr auto describe(derive::Tag<t>) {
  using namespace derive;
  return record(info("Orvanekit_log__Log_event", "t"), field("lvl", &t::lvl), field("ts", &t::ts),
                field("msg", &t::msg), field("src", &t::src), field("meta", &t::meta));
}

namespace Encode = braxel::Encode;
namespace Decode = braxel::Decode;

const error::Kind::t& json_error_kind() { return Log_meta::json_error_kind(); }

void pp(pp::Formatter& f, const t& ev) { derive::pp(f, ev); }

std::string show(const t& ev) { return pp::show(pp, ev); }

// ---- Braxel ----

namespace {

Encode::immediate write(Encode::t& e, const t& ev) { return derive::to_braxel(e, ev); }
t read(Decode::t& d, Decode::offset o) { return derive::of_braxel<t>(d, o); }

}  // namespace

// ---- JSON ----

json::t to_yojson(const t& ev) {
  json::object o;
  o.push_back(json::field{"lvl", Log_level::to_yojson(ev.lvl)});
  o.push_back(json::field{"ts", json::float_(ev.ts)});
  // Escape codes are stripped only in JSON output, so reading this JSON back gives the cleaned
  // message, not the original.
  o.push_back(json::field{"msg", json::string(Ansi_clean::remove_escape_codes(ev.msg))});
  o.push_back(json::field{"src", json::string(ev.src)});
  // The meta field is left out when there are no entries; the reader accepts null for it.
  if (!ev.meta.empty()) {
    json::object m;
    for (const auto& p : ev.meta) m.push_back(json::field{p.first, Log_meta::to_yojson(p.second)});
    o.push_back(json::field{"meta", json::assoc(std::move(m))});
  }
  return json::assoc(std::move(o));
}

namespace {

t read_json(const json::t& j) {
  t ev;
  static const json::t null_value;
  // Looked up with find, so a missing lvl reaches Log_level::of_yojson as null and fails with that
  // reader's own message.
  const json::t* lvl = j.find("lvl");
  if (!j.is_assoc()) (void)json::member("lvl", j);  // raises the reader's type error
  auto l = Log_level::of_yojson(lvl != nullptr ? *lvl : null_value);
  // The level reader's error string becomes a failure of the JSON error kind, prefixed with
  // "parsing level: ".
  if (const auto* err = std::get_if<std::string>(&l)) error::Error::fail(json_error_kind(), "parsing level: " + *err);
  ev.lvl = std::get<Log_level::t>(l);
  ev.ts = json::to_float(json::member("ts", j));
  ev.msg = json::to_string(json::member("msg", j));
  ev.src = json::to_string(json::member("src", j));
  const json::t& meta = json::member("meta", j);
  if (meta.is_assoc()) {
    // Entries keep the object's order, and duplicate keys are all kept because each one is
    // appended.
    for (const json::field& fl : meta.get_assoc()) ev.meta.emplace_back(fl.key, Log_meta::of_yojson(fl.value));
  } else if (!meta.is_null()) {
    error::Error::fail(json_error_kind(), "expected null or object for 'meta'");
  }
  return ev;
}

}  // namespace

// Failures raised by read_json get the prefix "invalid log event: ". Any other exception is
// converted with the same error kind and given the context "decoding log event from JSON".
std::variant<t, error::Error_core::t> of_yojson_(const json::t& j) {
  try {
    return read_json(j);
  } catch (const common::Failure& f) {
    return error::Error::mk_error(json_error_kind(), "invalid log event: " + f.message());
  } catch (...) {
    error::Error_core::t e = error::Error::of_exn(json_error_kind(), std::current_exception());
    return error::Error_core::add_ctx(error::Error::message_("decoding log event from JSON"), std::move(e));
  }
}

// Error_core::show turns the structured error into its text form.
std::variant<t, std::string> of_yojson(const json::t& j) {
  auto r = of_yojson_(j);
  if (auto* ev = std::get_if<t>(&r)) return std::move(*ev);
  return error::Error_core::show(std::get<error::Error_core::t>(r));
}

// The codec cells, placeholders until init() fills them.
derive::Codec_cells<t> codec_cell{&write, &read, {"src/log/log_event", 4, 0, 60}};

// Must run before the Braxel codec is used through codec_cell.
void init() {
  derive::fill(codec_cell);
}

}  // namespace orvanekit::log::Log_event
