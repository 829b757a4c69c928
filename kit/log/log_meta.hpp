// Metadata values of log events: a small JSON-like variant.
//
// Constructors, in braxel index order: Null, String, Bool, Int, Float, List,
// Assoc.  An Assoc keeps its pairs in order, repeated keys included.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/cells.hpp"
#include "kit/error/kind.hpp"
#include "kit/json/json.hpp"
#include "kit/logs/trace.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::log::Log_meta {

struct t;
using pair = std::pair<std::string, t>;

struct Null {};
struct String {
  std::string v;
};
struct Bool {
  bool v;
};
struct Int {
  std::int64_t v;
};
struct Float {
  double v;
};
struct List {
  std::vector<t> items;
};
struct Assoc {
  std::vector<pair> pairs;
};

struct t {
  std::variant<Null, String, Bool, Int, Float, List, Assoc> v;
};

inline t null() { return t{Null{}}; }
inline t string(std::string s) { return t{String{std::move(s)}}; }
inline t bool_(bool b) { return t{Bool{b}}; }
inline t int_(std::int64_t i) { return t{Int{i}}; }
inline t float_(double f) { return t{Float{f}}; }
inline t list(std::vector<t> items) { return t{List{std::move(items)}}; }
inline t assoc(std::vector<pair> pairs) { return t{Assoc{std::move(pairs)}}; }

// The error kind of the JSON readers: "LogJsonError".
const error::Kind::t& json_error_kind();

// Null, (String "x"), (Bool true), (Int 3), (Float 1.5), (List [...]),
// (Assoc [("k", v); ...]).
void pp(pp::Formatter& f, const t& m);
std::string show(const t& m);

// Same constructor and equal arguments; floats by IEEE equality.
bool equal(const t& a, const t& b);

ORVANEKIT_DERIVE_CODEC_T(t)

// The key under which a metadata value can be kept in a decoder's state map.
const braxel::Decode::hmap_key<t>& key();

json::t to_yojson(const t& m);
// Raises the structured error of kind "LogJsonError" on failure.
t of_yojson(const json::t& j);

// The attribute of the tracing facility: empty, string, bool, int or float;
// a List or Assoc becomes the string of `show`.
Trace::attr to_trace_data(const t& m);

// Start-up: fills the codec cells and makes the key.  Idempotent.
void init();

}  // namespace orvanekit::log::Log_meta
