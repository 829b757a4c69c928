/*
 * Implements the integer and rational companions, the as_pair cells, the tag-failure helper and
 * the one-time registration. An integer travels as a blob whose low bit is the sign and whose
 * remaining bits are the magnitude. The reader has a fast path for blobs of eight bytes or fewer.
 * A rational travels as an as_pair of two integers and is renormalised by `make` on every decode.
 */
#include "api/base/util_braxel.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "kit/derive/derive.hpp"

namespace orvanex::api::Util_braxel {

namespace Dec = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;

namespace Z {

void pp(Formatter& f, const t& z) { f.string(z.get_str(10)); }
std::string show(const t& z) { return z.get_str(10); }
bool equal(const t& a, const t& b) { return cmp(a, b) == 0; }
int compare(const t& a, const t& b) {
  int c = cmp(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Immediate to_braxel(Encoder&, const t& z) {
  mpz_class v = abs(z);
  // For example, z = -3 has magnitude 3, which is doubled to 6, and the sign adds 1 to give v = 7,
  // while z = 3 gives 6. Only z = 0 yields v = 0 and the empty blob.
  v <<= 1;
  if (sgn(z) < 0) v += 1;
  if (sgn(v) == 0) return Imm::blob(std::string());
  // The byte length is rounded up to whole 64-bit words, so v = 7 (3 bits) takes one word, an
  // 8-byte buffer. Order -1 with size 1 writes the least significant byte first.
  std::size_t words = (mpz_sizeinbase(v.get_mpz_t(), 2) + 63) / 64;
  std::string bytes(words * 8, '\0');
  std::size_t count = 0;
  mpz_export(bytes.data(), &count, -1, 1, -1, 0, v.get_mpz_t());
  // count <= words * 8; the high end stays zero.
  return Imm::blob(std::move(bytes));
}

t of_braxel(Decoder& d, Offset o) {
  auto s = Dec::blob_slice(d, o);
  if (s.len <= 8) {
    // One word, as most integers are: one allocation at most instead of two.
    std::uint64_t u = 0;
    const std::uint8_t* p = s.data();
    // Reading from the last byte down makes byte 0 the least significant, matching the writer. An
    // empty blob leaves u = 0, which decodes to 0.
    for (std::int64_t i = s.len; i-- > 0;) u = (u << 8) | p[i];
    // The low bit is the sign and the rest is the magnitude, so u = 7 gives 3, then -3.
    mpz_class v(static_cast<unsigned long>(u >> 1));
    if ((u & 1) != 0) mpz_neg(v.get_mpz_t(), v.get_mpz_t());
    return v;
  }
  mpz_class v;
  // Longer blobs are imported with the same byte order, where extra length only adds high zero
  // bytes. A blob longer than eight bytes is always non-empty, so the length check holds here.
  if (s.len > 0) mpz_import(v.get_mpz_t(), static_cast<std::size_t>(s.len), -1, 1, -1, 0, s.data());
  bool neg = mpz_tstbit(v.get_mpz_t(), 0) != 0;
  v >>= 1;
  if (neg) v = -v;
  return v;
}

}  // namespace Z

namespace Q {

t make(mpz_class num, mpz_class den) {
  // A zero denominator reduces the numerator to its sign: 5/0 becomes 1/0 (+inf), -2/0 becomes
  // -1/0, and 0/0 stays undefined.
  if (sgn(den) == 0) return t{mpz_class(sgn(num)), mpz_class(0)};
  // Moving the sign onto the numerator keeps the denominator positive. For example, 3/-6 becomes
  // -3/6, and gcd 3 then gives -1/2.
  if (sgn(den) < 0) {
    num = -num;
    den = -den;
  }
  mpz_class g = gcd(num, den);
  // Division is skipped when the pair is already coprime. A zero numerator, as in 0/4, has gcd 4
  // and becomes 0/1.
  if (g != 1 && sgn(g) != 0) {
    mpz_divexact(num.get_mpz_t(), num.get_mpz_t(), g.get_mpz_t());
    mpz_divexact(den.get_mpz_t(), den.get_mpz_t(), g.get_mpz_t());
  }
  return t{std::move(num), std::move(den)};
}

t of_z(mpz_class z) { return t{std::move(z), mpz_class(1)}; }
bool is_undef(const t& q) { return sgn(q.den) == 0 && sgn(q.num) == 0; }

Immediate to_braxel(Encoder& e, const t& q) { return as_pair_to_braxel(e, as_pair{q.num, q.den}); }

t of_braxel(Decoder& d, Offset o) {
  as_pair p = as_pair_of_braxel(d, o);
  // Decoding normalises, so a document holding 2/4 or 1/-2 reads back as 1/2 or -1/2.
  return make(std::move(p.num), std::move(p.denum));
}

std::string show(const t& q) {
  if (sgn(q.den) == 0) {
    int s = sgn(q.num);
    return s > 0 ? "+inf" : (s < 0 ? "-inf" : "undef");
  }
  if (q.den == 1) return q.num.get_str(10);
  return q.num.get_str(10) + "/" + q.den.get_str(10);
}
void pp(Formatter& f, const t& q) { f.string(show(q)); }

bool equal(const t& a, const t& b) {
  // Because values are normalised, any two defined values are equal exactly when both components
  // match, for example 1/0 and 1/0 for +inf.
  if (is_undef(a) || is_undef(b)) return false;
  return a.num == b.num && a.den == b.den;
}

namespace {
// undef 0, -inf 1, finite 2, +inf 3.
int rank(const t& q) {
  if (sgn(q.den) != 0) return 2;
  int s = sgn(q.num);
  return s == 0 ? 0 : (s < 0 ? 1 : 3);
}
}  // namespace

int compare(const t& a, const t& b) {
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  // Two values of the same rank other than finite, that is two infinities of one sign or two
  // undefined values, compare as 0.
  if (ra != 2) return 0;
  // Both denominators are positive, so cross-multiplying keeps the order. For 1/2 against 2/3 it
  // compares 3 with 4 and gives -1.
  mpz_class l = a.num * b.den, r = b.num * a.den;
  int c = cmp(l, r);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace Q

ORVANEKIT_DERIVE_DEFINE(as_pair, "src/core/util_braxel", 40)

void fail_tag(std::int64_t expected) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "expected a `tag(%lld, \xE2\x80\xA6)`", static_cast<long long>(expected));
  orvanekit::braxel::Common_::fail(buf);
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    // With_tag7.t and With_tag6.t are declared as aliases of their type parameter, matching
    // Make_with_tag, whose `t<A>` is A itself.
    Dv::fill(as_pair_codec_cell);
    Dv::declare_types<as_pair>();
    const char* unit = "Orvanex_api__Util_braxel";
    Dv::declare({Dv::alias_decl(unit, "With_tag7.t", {"_tyreg_poly_a"}, Dv::tvar("_tyreg_poly_a"))});
    Dv::declare({Dv::alias_decl(unit, "With_tag6.t", {"_tyreg_poly_a"}, Dv::tvar("_tyreg_poly_a"))});
  });
}

}  // namespace orvanex::api::Util_braxel
