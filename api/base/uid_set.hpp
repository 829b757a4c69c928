// Sets of identifiers, cliques of mutually recursive definitions, and the
// empty type.
//
// An identifier set is the ordered set `Uid::Set::t`; its braxel form is the
// array of its identifiers in increasing order, each through the identifier's
// own (shared) writer.  The reader accepts any order and keeps the first of
// two equal items.  A clique is the same set under another name; the empty
// type `Void::t` has no value, and its reader always fails.
#pragma once

#include <cstdint>
#include <string>

#include "api/base/uid.hpp"
#include "kit/derive/companions.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Uid_set {

using t = Uid::Set::t;
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& s);
t of_braxel_impl(Decoder& d, Offset o);

// "{a/1 b c/2}", identifiers in their full form, in increasing order.
void pp(Formatter& f, const t& s);
std::string show(const t& s);
bool equal(const t& a, const t& b);
// The elements in increasing order compared as sequences; a prefix first.
int compare(const t& a, const t& b);
// hash_iter of Uid.hash over the elements in increasing order.
std::int64_t hash(const t& s);

// Fills the codec cells and registers t, once.
void init();

}  // namespace orvanex::api::Uid_set

namespace orvanex::api::Clique {

using t = Uid_set::t;
using Uid_set::Decoder;
using Uid_set::Encoder;
using Uid_set::Formatter;
using Uid_set::Immediate;
using Uid_set::Offset;

void pp(Formatter& f, const t& s);
std::string show(const t& s);
ORVANEKIT_DERIVE_CODEC_T(t)
bool equal(const t& a, const t& b);

// Fills the codec cells (delegating to the identifier set's) and registers t, once.
void init();

}  // namespace orvanex::api::Clique

namespace orvanex::api::Void {

// No value of this type exists.
struct t {
  t() = delete;
};

using Uid_set::Decoder;
using Uid_set::Encoder;
using Uid_set::Formatter;
using Uid_set::Immediate;
using Uid_set::Offset;

// Unreachable without a value; a match failure if ever entered.
[[noreturn]] Immediate to_braxel(Encoder& e, const t& v);
[[noreturn]] void pp(Formatter& f, const t& v);
// Always fails: a document holds a value where none can be.
[[noreturn]] t of_braxel(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api__Void", "t", &pp, nullptr, nullptr, &to_braxel, &of_braxel};
}

}  // namespace orvanex::api::Void

namespace orvanekit::derive {
// Identifier sets (and cliques) as field types of described types.
constexpr Ops<orvanex::api::Uid_set::t> derive_ops(Tag<orvanex::api::Uid_set::t>) {
  namespace Us = orvanex::api::Uid_set;
  return {"Orvanex_api__Uid_set", "t", &Us::pp, &Us::equal, &Us::compare, &Us::to_braxel, &Us::of_braxel};
}
}  // namespace orvanekit::derive
