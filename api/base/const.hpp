// Literal constants carried by terms: floats, strings, big integers,
// rationals, approximate reals (as text), identifiers and booleans.
//
// Braxel: every constructor has one argument (kind 11), index in declaration
// order; floats are always written in 64 bits (either width is read),
// integers and rationals in the forms of Util_braxel.  The codec cells are
// wrapped in the sharing caches (floats are merged by their bits, so 0.0 and
// -0.0 stay apart).  `show` is the text the code generator quotes:
// 1. for 1.0, "a\"b" for strings, (1.0 /. 2.0) for one half.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "api/base/uid.hpp"
#include "api/base/util_braxel.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"

namespace orvanex::api::Const {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

struct Const_float {
  double f;
};
struct Const_string {
  std::string s;
};
struct Const_z {
  Util_braxel::Z::t z;
};
struct Const_q {
  Util_braxel::Q::t q;
};
struct Const_real_approx {
  std::string s;
};
struct Const_uid {
  Uid::t u;
};
struct Const_bool {
  bool b;
};

struct t : std::variant<Const_float, Const_string, Const_z, Const_q, Const_real_approx, Const_uid, Const_bool> {
  using variant::variant;
};

constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__Const", "t").loc("src/core/const", 1, 0, 235),
                 args<Const_float>("Const_float", &Const_float::f), args<Const_string>("Const_string", &Const_string::s),
                 args<Const_z>("Const_z", &Const_z::z), args<Const_q>("Const_q", &Const_q::q),
                 args<Const_real_approx>("Const_real_approx", &Const_real_approx::s),
                 args<Const_uid>("Const_uid", &Const_uid::u), args<Const_bool>("Const_bool", &Const_bool::b));
}

// pp, show, equal, compare, the codec cells and the public codecs.  `show`
// and `pp` are written by hand; the rest follows the description.
ORVANEKIT_DERIVE_COMPANIONS_T(t)

// A hash consistent with `equal` (0.0 and -0.0 hash alike).
std::int64_t hash(const t& c);

// Equality under which the sharing cache merges constants: as `equal`, but
// floats by their bits.
bool equal_for_sharing(const t& a, const t& b);

// Fills the codec cells, registers t and installs the caches, once.
void init();

// The key of the constants' reading cache (after `init`): a reader that
// keeps a constant of its own may enter it there for the decoder.
std::uint64_t cache_key_id();

}  // namespace orvanex::api::Const
