// Log events: a level, a wall-clock time, the message text, the source name
// and named metadata values (in order, keys may repeat).
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/cells.hpp"
#include "kit/error/error_core.hpp"
#include "kit/json/json.hpp"
#include "kit/log/log_level.hpp"
#include "kit/log/log_meta.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::log::Log_event {

struct t {
  Log_level::t lvl = Log_level::t::Info;
  double ts = 0;  // seconds since the Unix epoch
  std::string msg;
  std::string src;
  std::vector<Log_meta::pair> meta;
};

// The error kind of the JSON reader: "LogJsonError".
const error::Kind::t& json_error_kind();

// { lvl = Info; ts = 1.5; msg = "..."; src = "..."; meta = [("k", v)] }
void pp(pp::Formatter& f, const t& ev);
std::string show(const t& ev);

// The array [lvl; ts; msg; src; meta], meta an array of [key; value] pairs.
ORVANEKIT_DERIVE_CODEC_T(t)

// {"lvl":..,"ts":..,"msg":..,"src":..[,"meta":{..}]}; the message without its
// ANSI escape sequences, "meta" only when there is metadata.
json::t to_yojson(const t& ev);
// Index 1: an error record of kind "LogJsonError".
std::variant<t, error::Error_core::t> of_yojson_(const json::t& j);
// Index 1: the error record's text (Error_core::show).
std::variant<t, std::string> of_yojson(const json::t& j);

// Start-up: fills the codec cells.  Idempotent.
void init();

}  // namespace orvanekit::log::Log_event
