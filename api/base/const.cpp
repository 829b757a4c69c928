/*
 * Supplies the hand-written text, hash and sharing equality for literal constants; the codecs,
 * `equal` and `compare` come from the derived description. `show` and `hash` each dispatch on the
 * alternative through a visitor, and the hash also mixes in the alternative's index. `init` sets
 * up identifiers and Util_braxel, fills the codec cell, declares the type, and installs the
 * sharing cache with `equal_for_sharing` and `hash`. It then keeps that cache's id for
 * `cache_key_id`.
 */
#include "api/base/const.hpp"

#include <gmp.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>

#include "api/base/hash.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Const {

namespace Dv = orvanekit::derive;

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/const", 1)

Immediate to_braxel_impl(Encoder& e, const t& c) { return Dv::to_braxel(e, c); }
t of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<t>(d, o); }

bool equal(const t& a, const t& b) { return Dv::equal(a, b); }
int compare(const t& a, const t& b) { return Dv::compare(a, b); }

namespace {

// Prints with 12 significant digits and adds a trailing '.' when only digits and minus signs
// remain, so 1.0 gives "1." and -3.0 gives "-3."; 2.5 stays "2.5", and 1e+20 keeps its exponent
// unchanged.
std::string float_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", x);
  std::string s = buf;
  bool only_digits = true;
  for (char ch : s)
    if (!((ch >= '0' && ch <= '9') || ch == '-')) only_digits = false;
  if (only_digits) s += '.';
  return s;
}

std::string q_text(const Util_braxel::Q::t& q) {
  std::string num = q.num.get_str();
  // A denominator of 1 prints as a float literal, so 3 becomes "3.0"; one half becomes "(1.0 /.
  // 2.0)".
  if (q.den == 1) return num + ".0";
  return "(" + num + ".0 /. " + q.den.get_str() + ".0)";
}

// The sign is hashed first, then each limb of the magnitude from least significant up; zero has no
// limbs, so it hashes as `hash_int(0)`.
std::int64_t hash_z(const mpz_class& z) {
  std::int64_t acc = Hash::hash_int(mpz_sgn(z.get_mpz_t()));
  std::size_t n = mpz_size(z.get_mpz_t());
  for (std::size_t i = 0; i < n; ++i)
    acc = Hash::combine2(acc, Hash::hash_int(static_cast<std::int64_t>(mpz_getlimbn(z.get_mpz_t(), static_cast<mp_size_t>(i)))));
  return acc;
}

std::int64_t hash_bytes(std::string_view s) {
  // The mask keeps the result non-negative and below 2^62, like the other hashes here.
  return static_cast<std::int64_t>(std::hash<std::string_view>{}(s) & ((std::uint64_t{1} << 62) - 1));
}

}  // namespace

std::string show(const t& c) {
  struct V {
    std::string operator()(const Const_float& x) const { return float_text(x.f); }
    std::string operator()(const Const_string& x) const { return orvanekit::pp::quoted_string(x.s); }
    std::string operator()(const Const_z& x) const { return x.z.get_str(); }
    std::string operator()(const Const_q& x) const { return q_text(x.q); }
    std::string operator()(const Const_real_approx& x) const { return x.s; }
    std::string operator()(const Const_uid& x) const { return Uid::show(x.u); }
    std::string operator()(const Const_bool& x) const { return x.b ? "true" : "false"; }
  };
  return std::visit(V{}, static_cast<const t::variant&>(c));
}

void pp(Formatter& f, const t& c) { f.string(show(c)); }

std::int64_t hash(const t& c) {
  struct V {
    std::int64_t operator()(const Const_float& x) const {
      // Because -0.0 compares equal to 0.0, both are hashed by the bits of +0.0, which keeps the
      // hash consistent with `equal`.
      double f = x.f == 0.0 ? 0.0 : x.f;
      return Hash::hash_int(static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(f)));
    }
    std::int64_t operator()(const Const_string& x) const { return hash_bytes(x.s); }
    std::int64_t operator()(const Const_z& x) const { return hash_z(x.z); }
    std::int64_t operator()(const Const_q& x) const { return Hash::combine2(hash_z(x.q.num), hash_z(x.q.den)); }
    std::int64_t operator()(const Const_real_approx& x) const { return hash_bytes(x.s); }
    std::int64_t operator()(const Const_uid& x) const { return Uid::hash(x.u); }
    std::int64_t operator()(const Const_bool& x) const { return x.b ? 1 : 0; }
  };
  // Mixing in the index separates alternatives that carry equal payloads, such as a string and an
  // approximate real with the same text.
  return Hash::combine2(static_cast<std::int64_t>(c.index()), std::visit(V{}, static_cast<const t::variant&>(c)));
}

bool equal_for_sharing(const t& a, const t& b) {
  const auto* fa = std::get_if<Const_float>(&a);
  const auto* fb = std::get_if<Const_float>(&b);
  // Two floats are merged only when their bits match, so 0.0 and -0.0 keep separate cached
  // entries; other alternatives fall back to `equal`.
  if (fa && fb) return std::bit_cast<std::uint64_t>(fa->f) == std::bit_cast<std::uint64_t>(fb->f);
  return equal(a, b);
}

namespace {
std::uint64_t reading_key = 0;
}  // namespace

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Util_braxel::init();
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
    // The id of the handle returned by `share` is kept as the reading cache's key.
    reading_key = Dv::share(to_braxel_ref, of_braxel_ref, &equal_for_sharing, &hash).id();
  });
}

// This returns 0 until `init` has run.
std::uint64_t cache_key_id() { return reading_key; }

}  // namespace orvanex::api::Const
