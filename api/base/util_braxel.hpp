// Braxel codecs and wrappers of the core vocabulary: arbitrary-precision
// integers (`Z`, GMP's mpz_class) and rationals (`Q`, our own pair of integers
// so that zero denominators can stand for +inf, -inf and the undefined value),
// the record `as_pair` through which a rational travels, and the wrappers
// `With_tag7` / `With_tag6` that put a value's encoding inside a tag of fixed
// number.  Also re-exports the kit's container codecs (Lazy, Str_map, Vec).
//
// Integer layout: a Blob of v = 2|z| + (1 if z < 0), little-endian, in whole
// 64-bit words (0 is the empty blob).  The reader accepts any length.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/braxel/util_braxel.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Util_braxel {

namespace Lazy = orvanekit::Util_braxel::Lazy;
namespace Str_map = orvanekit::Util_braxel::Str_map;
namespace Vec = orvanekit::Util_braxel::Vec;

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

namespace Z {
using t = mpz_class;
// Decimal, "-" in front of negatives.
void pp(Formatter& f, const t& z);
std::string show(const t& z);
bool equal(const t& a, const t& b);
int compare(const t& a, const t& b);
Immediate to_braxel(Encoder& e, const t& z);
t of_braxel(Decoder& d, Offset o);
}  // namespace Z

namespace Q {
// Normalised: coprime, denominator positive; or denominator 0 with numerator
// 1 (+inf), -1 (-inf) or 0 (undefined).
struct t {
  mpz_class num;
  mpz_class den;
};
// The normalising constructor.
t make(mpz_class num, mpz_class den);
t of_z(mpz_class z);
bool is_undef(const t& q);

Immediate to_braxel(Encoder& e, const t& q);
t of_braxel(Decoder& d, Offset o);
// "0", "5", "-3/4", "+inf", "-inf", "undef".
void pp(Formatter& f, const t& q);
std::string show(const t& q);
// Undefined is unequal to everything, itself included.
bool equal(const t& a, const t& b);
// undef < -inf < finite values < +inf.
int compare(const t& a, const t& b);
}  // namespace Q

}  // namespace orvanex::api::Util_braxel

namespace orvanekit::derive {
// Integers and rationals as field types of described records.
constexpr Ops<mpz_class> derive_ops(Tag<mpz_class>) {
  namespace Z = orvanex::api::Util_braxel::Z;
  return {"Orvanex_api__Util_braxel", "Z.t", &Z::pp, &Z::equal, &Z::compare, &Z::to_braxel, &Z::of_braxel};
}
constexpr Ops<orvanex::api::Util_braxel::Q::t> derive_ops(Tag<orvanex::api::Util_braxel::Q::t>) {
  namespace Q = orvanex::api::Util_braxel::Q;
  return {"Orvanex_api__Util_braxel", "Q.t", &Q::pp, &Q::equal, &Q::compare, &Q::to_braxel, &Q::of_braxel};
}
}  // namespace orvanekit::derive

namespace orvanex::api::Util_braxel {

// The braxel form of a rational: [num; denum].
struct as_pair {
  Z::t num;
  Z::t denum;
};
constexpr auto describe(orvanekit::derive::Tag<as_pair>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__Util_braxel", "as_pair").loc("src/core/util_braxel", 40, 0, 44),
                field("num", &as_pair::num), field("denum", &as_pair::denum));
}
ORVANEKIT_DERIVE_COMPANIONS(as_pair)

// Raises the codec error "expected a `tag(%d, …)`" with the expected number.
[[noreturn]] void fail_tag(std::int64_t expected);

template <int Tag>
struct Make_with_tag {
  static constexpr int tag = Tag;
  template <class A>
  using t = A;

  template <class P, class A>
  static void pp_tagged(const P& pp_a, Formatter& f, const A& x) {
    pp_a(f, x);
  }
  template <class P, class A>
  static std::string show_tagged(const P& pp_a, const A& x) {
    return ::orvanekit::pp::show(pp_a, x);
  }
  template <class Eq>
  static const Eq& equal_tagged(const Eq& eq) {
    return eq;
  }
  template <class Cmp>
  static const Cmp& compare_tagged(const Cmp& cmp) {
    return cmp;
  }
  // The same three under the companion names of a type `t`.
  template <class P, class A>
  static void pp(const P& pp_a, Formatter& f, const A& x) {
    pp_a(f, x);
  }
  template <class Eq>
  static const Eq& equal(const Eq& eq) {
    return eq;
  }
  template <class Cmp>
  static const Cmp& compare(const Cmp& cmp) {
    return cmp;
  }

  // A tag of number `Tag` around the element's immediate.
  template <class W, class A>
  static Immediate to_braxel(const W& w, Encoder& e, const A& x) {
    Immediate i = w(e, x);
    return orvanekit::braxel::Encode::tag(e, Tag, i);
  }
  // The element's reader at the tagged item; any other number fails.
  template <class R>
  static auto of_braxel(const R& r, Decoder& d, Offset o) {
    auto [n, item] = orvanekit::braxel::Decode::tag(d, o);
    if (n != Tag) fail_tag(Tag);
    return r(d, item);
  }
};

using With_tag7 = Make_with_tag<7>;
using With_tag6 = Make_with_tag<6>;

// Fills the codec cells of as_pair and registers as_pair, With_tag7.t and
// With_tag6.t, once.
void init();

}  // namespace orvanex::api::Util_braxel
