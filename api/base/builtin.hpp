// Records describing builtin symbols: a builtin function with its algebraic
// flags (`Fun.t`) and a builtin type (`Ty.t`).
//
// Braxel: arrays [id; kind; lassoc; commutative; connective] and [id; kind].
// The writers share a record by its identifier alone: within one document the
// first record written for an identifier is the one every later record with
// that identifier points to.
#pragma once

#include <string>

#include "api/base/builtin_data.hpp"
#include "api/base/uid.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"

namespace orvanex::api::Builtin {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

namespace Fun {

struct t {
  Uid::t id;
  Builtin_data::kind kind;
  bool lassoc;
  bool commutative;
  bool connective;
};
constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__Builtin", "Fun.t").loc("src/core/builtin", 2, 0, 120), field("id", &t::id),
                field("kind", &t::kind), field("lassoc", &t::lassoc), field("commutative", &t::commutative),
                field("connective", &t::connective));
}

void pp(Formatter& f, const t& v);
std::string show(const t& v);
bool equal(const t& a, const t& b);
ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& v);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api__Builtin", "Fun.t", &pp, &equal, nullptr, &to_braxel, &of_braxel};
}

}  // namespace Fun

namespace Ty {

struct t {
  Uid::t id;
  Builtin_data::kind kind;
};
constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__Builtin", "Ty.t").loc("src/core/builtin", 12, 0, 60), field("id", &t::id),
                field("kind", &t::kind));
}

void pp(Formatter& f, const t& v);
std::string show(const t& v);
bool equal(const t& a, const t& b);
ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& v);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api__Builtin", "Ty.t", &pp, &equal, nullptr, &to_braxel, &of_braxel};
}

}  // namespace Ty

// Fills the codec cells of Fun then Ty, registers them and installs their
// caches, once.
void init();

}  // namespace orvanex::api::Builtin
