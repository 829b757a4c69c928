// The core vocabulary's layouts against fixtures written by the independent
// Python writer (tests/tools/fixture_api.py): each fixture decodes to the
// values it was made from, and our writers produce it byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/derive/reg.hpp"
#include "tests/api/base/core_support.hpp"

namespace {

using namespace core_support;
namespace Z = orvanex::api::Util_braxel::Z;
namespace Q = orvanex::api::Util_braxel::Q;
namespace H = orvanex::api::Chash;
namespace Cname = orvanex::api::Cname;
namespace B = orvanex::api::Builtin_data;

class Core_fixtures : public ::testing::Test {
 protected:
  void SetUp() override { core_support::init(); }
};

// Writes the vector as one Braxel list using the item writer w, the form in which every fixture
// here is stored.
template <class W, class T>
std::string encode_list(W w, const std::vector<T>& xs) {
  return encode([&](Enc::t& e, const std::vector<T>& v) { return Enc::list_of(w, e, v); }, xs);
}

// Reads a whole document as a list, decoding each item with r.
template <class R>
auto decode_list(R r, const std::string& s) {
  return decode([&](Dec::t& d, Dec::offset o) { return Dec::list_of(r, d, o); }, s);
}

// Returns 2 to the power n, used to reach the edges of 64-bit integers and beyond.
mpz_class pow2(unsigned n) {
  mpz_class z = 1;
  z <<= n;
  return z;
}

TEST_F(Core_fixtures, Integers) {
  // The values sit on each side of 2^63 and 2^64, both positive and negative, and reach up to
  // 2^200-1 and a 30-digit negative, so both decoding and byte-exact writing are checked across
  // those sizes.
  const std::vector<mpz_class> zs = {0,       1,          -1,          2, pow2(63), -pow2(63), pow2(64) - 1, pow2(64),
                                     -pow2(64), pow2(200) - 1, mpz_class("-123456789012345678901234567890")};
  std::string fx = fixture("z_values.bin");
  auto back = decode_list(Z::of_braxel, fx);
  ASSERT_EQ(back.size(), zs.size());
  for (std::size_t i = 0; i < zs.size(); ++i) EXPECT_EQ(back[i], zs[i]) << i;
  EXPECT_EQ(hex(encode_list(Z::to_braxel, zs)), hex(fx));
}

TEST_F(Core_fixtures, Rationals) {
  const std::vector<std::pair<const char*, const char*>> qs = {
      {"0", "1"},  {"1", "2"}, {"-1", "2"}, {"5", "1"}, {"1", "0"}, {"-1", "0"}, {"0", "0"},
      {"-98765432109876543210", "12345678901234567891"}, {"1180591620717411303424", "3"}};
  std::vector<Q::t> values;
  for (const auto& [n, d] : qs) values.push_back(Q::make(mpz_class(n), mpz_class(d)));
  std::string fx = fixture("q_values.bin");
  auto back = decode_list(Q::of_braxel, fx);
  ASSERT_EQ(back.size(), values.size());
  // Rationals are compared through Q::show, which prints the reduced value, including those with a
  // zero denominator.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(Q::show(back[i]), Q::show(values[i])) << i;
  EXPECT_EQ(hex(encode_list(Q::to_braxel, values)), hex(fx));
}

H::t digest(const std::string& s) { return H::make(H::string, s); }

TEST_F(Core_fixtures, ContentHashes) {
  // Repeats of digest("one") exercise sharing of equal blobs, while the empty hash and dummy cover
  // values that are not 32 bytes.
  const std::vector<H::t> hs = {digest("one"), digest("two"), digest("one"), digest("one"), H::t{}, H::dummy()};
  std::string fx = fixture("chash_shared.bin");
  auto back = decode_list(H::of_braxel, fx);
  ASSERT_EQ(back.size(), hs.size());
  for (std::size_t i = 0; i < hs.size(); ++i) EXPECT_TRUE(H::equal(back[i], hs[i])) << i;
  EXPECT_EQ(hex(encode_list(H::to_braxel, hs)), hex(fx));
}

TEST_F(Core_fixtures, ContentNames) {
  // Equal records repeat (entries 0 and 2, and entries 1 and 5), the hash of "one" recurs under
  // different names, and one name is longer than twenty bytes.
  const std::vector<Cname::t> cs = {{"f", digest("one"), true},  {"g", digest("one"), false},
                                {"f", digest("one"), true},  {"a/b", digest("two"), true},
                                {"long name past twenty bytes", digest("two"), false},
                                {"g", digest("one"), false}};
  std::string fx = fixture("cname_shared.bin");
  auto back = decode_list(Cname::of_braxel, fx);
  ASSERT_EQ(back.size(), cs.size());
  for (std::size_t i = 0; i < cs.size(); ++i) EXPECT_TRUE(Cname::equal(back[i], cs[i])) << i;
  EXPECT_EQ(hex(encode_list(Cname::to_braxel, cs)), hex(fx));
}

TEST_F(Core_fixtures, BuiltinKinds) {
  // One value of each constructor, plus an empty name and a 30-byte one.
  const std::vector<B::kind> ks = {B::Logic_core{"and"}, B::Special{"ite"}, B::Tactic{"auto"}, B::Decomp{""},
                                   B::Special{std::string(30, 'x')}};
  std::string fx = fixture("builtin_kinds.bin");
  auto back = decode_list(B::kind_of_braxel, fx);
  ASSERT_EQ(back.size(), ks.size());
  for (std::size_t i = 0; i < ks.size(); ++i) EXPECT_TRUE(B::equal_kind(back[i], ks[i])) << i;
  EXPECT_EQ(hex(encode_list(B::kind_to_braxel, ks)), hex(fx));
}

}  // namespace

namespace {

// The registered declarations of these modules, against the committed listing.
TEST_F(Core_fixtures, RegisteredDeclarationsGolden) {
  // Keeps, in dump order, each line that starts with one of the four module prefixes, adds a
  // newline after each, and compares the result with the committed listing.
  std::string all = orvanekit::derive::dump_declared();
  std::string mine;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t nl = all.find('\n', start);
    std::string line = all.substr(start, nl - start);
    // rfind from position 0 can match only at the start of the line, so this is a prefix test.
    for (const char* unit : {"Orvanex_api__Util_braxel.", "Orvanex_api__Chash.", "Orvanex_api__Cname.",
                             "Orvanex_api__Builtin_data."})
      if (line.rfind(unit, 0) == 0) mine += line + "\n";
    start = nl + 1;
  }
  EXPECT_EQ(mine, fixture("registered_core.txt"));
}

}  // namespace
