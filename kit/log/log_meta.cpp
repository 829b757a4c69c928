/*
 * Prints, compares and converts metadata values to and from braxel, JSON and trace attributes.
 * Each of these makes one visit over the seven-alternative variant and recurses into List items
 * and Assoc values. Every recursive walk takes a Depth_guard at each level. The braxel writer and
 * reader sit behind codec cells; init() fills them, together with the decoder-state key, once
 * under a once_flag. key() calls init() itself, so it works before explicit start-up.
 */
#include "kit/log/log_meta.hpp"

#include <mutex>
#include <optional>

#include "kit/common/exn.hpp"
#include "kit/common/match.hpp"
#include "kit/derive/cells.hpp"
#include "kit/common/stack.hpp"
#include "kit/top/util.hpp"
#include "kit/error/error.hpp"

namespace orvanekit::log::Log_meta {

namespace Encode = braxel::Encode;
namespace Decode = braxel::Decode;

// A function-local static: the kind is made on the first call, and every later caller shares the
// same object.
const error::Kind::t& json_error_kind() {
  static const error::Kind::t k = error::Kind::make("LogJsonError");
  return k;
}

// ---- Printer ----

namespace {

// Prints the key quoted (%S), then the value through pp, in a box that may break after the comma.
void pp_pair(pp::Formatter& f, const pair& p) { f.printf("(@[%S,@ %a@])", p.first, pp, p.second); }

}  // namespace

void pp(pp::Formatter& f, const t& m) {
  common::Depth_guard guard;
  common::match(
      m.v, [&](const Null&) { f.string("Null"); },
      [&](const String& x) { f.printf("(@[<2>String@ %S@])", x.v); },
      [&](const Bool& x) { f.printf("(@[<2>Bool@ %B@])", x.v); },
      [&](const Int& x) { f.printf("(@[<2>Int@ %d@])", x.v); },
      [&](const Float& x) { f.printf("(@[<2>Float@ %F@])", x.v); },
      [&](const List& x) {
        // Each List and Assoc opens one box for the constructor and one for the brackets. A
        // separator goes before every item but the first, so the output has no trailing ';'.
        f.printf("(@[<2>List@ @[<2>[");
        bool first = true;
        for (const t& item : x.items) {
          if (!first) f.printf(";@ ");
          first = false;
          pp(f, item);
        }
        f.printf("@,]@]@])");
      },
      [&](const Assoc& x) {
        f.printf("(@[<2>Assoc@ @[<2>[");
        bool first = true;
        for (const pair& p : x.pairs) {
          if (!first) f.printf(";@ ");
          first = false;
          pp_pair(f, p);
        }
        f.printf("@,]@]@])");
      });
}

std::string show(const t& m) { return pp::show(pp, m); }

bool equal(const t& a, const t& b) {
  common::Depth_guard guard;
  // Different alternatives are unequal. Once the indices match, the std::get calls on b below
  // cannot throw.
  if (a.v.index() != b.v.index()) return false;
  return common::match(
      a.v, [](const Null&) { return true; },
      [&](const String& x) { return x.v == std::get<String>(b.v).v; },
      [&](const Bool& x) { return x.v == std::get<Bool>(b.v).v; },
      [&](const Int& x) { return x.v == std::get<Int>(b.v).v; },
      [&](const Float& x) { return x.v == std::get<Float>(b.v).v; },
      [&](const List& x) {
        // Lists compare by length first, then item by item in order, so [Int 1; Int 2] and [Int 2;
        // Int 1] differ.
        const auto& y = std::get<List>(b.v).items;
        if (x.items.size() != y.size()) return false;
        for (std::size_t i = 0; i < y.size(); ++i)
          if (!equal(x.items[i], y[i])) return false;
        return true;
      },
      [&](const Assoc& x) {
        const auto& y = std::get<Assoc>(b.v).pairs;
        if (x.pairs.size() != y.size()) return false;
        for (std::size_t i = 0; i < y.size(); ++i)
          if (x.pairs[i].first != y[i].first || !equal(x.pairs[i].second, y[i].second)) return false;
        return true;
      });
}

// ---- Braxel ----

namespace {

// Constructor indices 0..6 follow the variant's order, and read_meta relies on the same numbering.
Encode::immediate write(Encode::t& e, const t& m) {
  common::Depth_guard guard;
  return common::match(
      m.v, [&](const Null&) { return Encode::cstor(e, 0, std::initializer_list<Encode::immediate>{}); },
      [&](const String& x) { return Encode::cstor(e, 1, {braxel::Immediate::string(x.v)}); },
      [&](const Bool& x) { return Encode::cstor(e, 2, {braxel::Immediate::bool_(x.v)}); },
      [&](const Int& x) { return Encode::cstor(e, 3, {braxel::Immediate::int64(x.v)}); },
      [&](const Float& x) { return Encode::cstor(e, 4, {braxel::Immediate::float_(x.v)}); },
      [&](const List& x) {
        Encode::immediate arr = Encode::list_of(write, e, x.items);
        return Encode::cstor(e, 5, {arr});
      },
      [&](const Assoc& x) {
        // Each pair is written as a two-element array holding the key string and the recursively
        // written value, the shape read_pair expects.
        Encode::immediate arr = Encode::list_of(
            [](Encode::t& e2, const pair& p) {
              Encode::immediate k = braxel::Immediate::string(p.first);
              Encode::immediate v = write(e2, p.second);
              return Encode::array(e2, {k, v});
            },
            e, x.pairs);
        return Encode::cstor(e, 6, {arr});
      });
}

[[noreturn]] void fail_type(const Decode::value& v) {
  braxel::Common_::fail(
      "expected value of type t (defined in at File \"src/log/log_meta\", line 4, characters 0-190), got " +
      Decode::show(v));
}

// Forward declaration, needed because read_pair and read_meta recurse into each other for Assoc
// values.
t read_meta(Decode::t& d, Decode::offset o);

pair read_pair(Decode::t& d, Decode::offset o) {
  Decode::cursor c = Decode::array(d, o);
  // Any array whose length is not 2 is rejected before the key is read.
  if (c.num_items != 2) braxel::Common_::fail("expected 2-tuple");
  std::string k = Decode::string(d, c.off);
  // Moves the cursor past the key, so c.off points at the value.
  Decode::Array_cursor::consume(c);
  t v = read_meta(d, c.off);
  return pair{std::move(k), std::move(v)};
}

t read_meta(Decode::t& d, Decode::offset o) {
  common::Depth_guard guard;
  Decode::value v = Decode::read(d, o);
  // Null is the only constructor without arguments; any other argument-less index is a type error.
  if (const auto* c0 = std::get_if<Decode::Cstor0>(&v)) {
    if (c0->idx == 0) return null();
    fail_type(v);
  }
  const auto* cn = std::get_if<Decode::CstorN>(&v);
  // Rejects anything that is not a constructor with at least one argument and an index in 1..6.
  // The default branch below therefore sees only index 6, Assoc.
  if (cn == nullptr || cn->idx < 1 || cn->idx > 6 || cn->c.num_items < 1) fail_type(v);
  const Decode::offset arg = cn->c.off;
  switch (cn->idx) {
    case 1: return string(Decode::string(d, arg));
    case 2: return bool_(Decode::bool_(d, arg));
    case 3: return int_(Decode::int64(d, arg));
    case 4: return float_(Decode::float_(d, arg));
    case 5: return list(Decode::list_of(read_meta, d, arg));
    default: return assoc(Decode::list_of(read_pair, d, arg));
  }
}

}  // namespace

namespace {
// Empty until init() creates the key; key() calls init() before dereferencing it.
std::optional<Decode::hmap_key<t>>& key_cell() {
  static std::optional<Decode::hmap_key<t>> k;
  return k;
}
}  // namespace

const Decode::hmap_key<t>& key() {
  init();
  return *key_cell();
}

// ---- JSON ----

json::t to_yojson(const t& m) {
  common::Depth_guard guard;
  return common::match(
      m.v, [](const Null&) { return json::null(); }, [](const String& x) { return json::string(x.v); },
      [](const Bool& x) { return json::bool_(x.v); }, [](const Int& x) { return json::int_(x.v); },
      [](const Float& x) { return json::float_(x.v); },
      [](const List& x) { return json::list_map(x.items, to_yojson); },
      [](const Assoc& x) {
        json::object members;
        // Pairs become object fields in their order, repeated keys included.
        for (const pair& p : x.pairs) members.push_back(json::field{p.first, to_yojson(p.second)});
        return json::assoc(std::move(members));
      });
}

t of_yojson(const json::t& j) {
  common::Depth_guard guard;
  switch (j.tag()) {
    case json::Tag::Null: return null();
    case json::Tag::Bool: return bool_(j.get_bool());
    case json::Tag::Int: return int_(j.get_int());
    case json::Tag::Intlit: {
      // Integer literal text is parsed with Util::parse_int_literal; text it rejects raises the
      // LogJsonError kind with the literal quoted.
      if (auto i = Util::parse_int_literal(j.get_intlit())) return int_(*i);
      error::Error::fail(json_error_kind(), "invalid int lit " + pp::quoted_string(j.get_intlit()));
    }
    case json::Tag::Float: return float_(j.get_float());
    case json::Tag::String: return string(j.get_string());
    case json::Tag::List: {
      std::vector<t> items;
      items.reserve(j.get_list().size());
      for (const json::t& x : j.get_list()) items.push_back(of_yojson(x));
      return list(std::move(items));
    }
    case json::Tag::Assoc: {
      std::vector<pair> pairs;
      pairs.reserve(j.get_assoc().size());
      for (const json::field& fl : j.get_assoc()) pairs.emplace_back(fl.key, of_yojson(fl.value));
      return assoc(std::move(pairs));
    }
  }
  // Reached only when the tag matches none of the cases above.
  error::Error::fail(json_error_kind(), "unsupported json for Log_event.meta");
}

Trace::attr to_trace_data(const t& m) {
  // List and Assoc have no scalar attribute form, so the generic lambda turns them into the text
  // of show.
  return common::match(
      m.v, [](const Null&) -> Trace::attr { return std::monostate{}; },
      [](const String& x) -> Trace::attr { return x.v; }, [](const Bool& x) -> Trace::attr { return x.v; },
      [](const Int& x) -> Trace::attr { return x.v; }, [](const Float& x) -> Trace::attr { return x.v; },
      [&m](const auto&) -> Trace::attr { return show(m); });
}

// The codec cells, placeholders until init() fills them.
derive::Codec_cells<t> codec_cell{&write, &read_meta, {"src/log/log_meta", 4, 0, 190}};

// The once_flag makes repeated or concurrent calls do the work once; the key is created after the
// cells are filled.
void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    derive::fill(codec_cell);
    key_cell().emplace(Decode::hmap_key<t>::create());
  });
}

}  // namespace orvanekit::log::Log_meta
