/*
 * Tests the four-constructor kind variant: its Braxel encoding byte for byte and back, the
 * reader's error messages on malformed input, its printed form, ordering and hash, and the
 * declaration it registers in the global type registry. SetUp calls core_support::init before
 * every test, so shared setup happens before any encode, decode or registry lookup.
 */
#include "api/base/builtin_data.hpp"

#include <gtest/gtest.h>

#include "tests/api/base/core_support.hpp"

namespace {

using namespace core_support;
using namespace orvanex::api::Builtin_data;

class Builtin_data : public ::testing::Test {
 protected:
  void SetUp() override { core_support::init(); }
};

TEST_F(Builtin_data, ByteForByteAndBack) {
  EXPECT_EQ(hex(encode(kind_to_braxel, kind{Special{"ite"}})), hex(bytes({0xb1, 0x43, 'i', 't', 'e', 0x04})));
  const kind all[] = {Logic_core{"and"}, Special{""}, Tactic{std::string(40, 't')}, Decomp{"split"}};
  // The array order matches declaration order, because the loop uses each entry's position as the
  // expected constructor number.
  for (std::size_t i = 0; i < std::size(all); ++i) {
    std::string s = encode(kind_to_braxel, all[i]);
    // For every constructor here the first byte's high nibble is 0xb, and its low nibble equals
    // the constructor's position, from 0 to 3.
    EXPECT_EQ(static_cast<unsigned char>(s[0]) >> 4, 0xb);
    EXPECT_EQ(static_cast<unsigned char>(s[0]) & 15, i);
    EXPECT_TRUE(equal_kind(decode(kind_of_braxel, s), all[i])) << show_kind(all[i]);
  }
  // Extra arguments are ignored.
  EXPECT_TRUE(equal_kind(decode(kind_of_braxel, doc(bytes({0xc2, 0x02, 0x41, 'x', 0x11}), 0)), kind{Tactic{"x"}}));
}

TEST_F(Builtin_data, ReaderFailures) {
  const std::string pre =
      "expected value of type kind (defined in at File \"src/core/builtin_data\", line 1, characters 0-226), got ";
  // Constructor 4 does not exist among the four, so the kind reader rejects it and prints the raw
  // CstorN shape with its cursor, after the shared prefix.
  EXPECT_EQ(codec_error([] { decode(kind_of_braxel, doc(bytes({0xb4, 0x41, 'x'}), 0)); }),
            pre + "(CstorN (4, <braxel.cursor :off=1 :num-items=1>))");
  EXPECT_EQ(codec_error([] { decode(kind_of_braxel, doc(bytes({0xa1}), 0)); }), pre + "(Cstor0 1)");
  EXPECT_EQ(codec_error([] { decode(kind_of_braxel, doc(bytes({0xc1, 0x00}), 0)); }),
            pre + "(CstorN (1, <braxel.cursor :off=2 :num-items=0>))");
  EXPECT_EQ(codec_error([] { decode(kind_of_braxel, doc(bytes({0x41, 'x'}), 0)); }), pre + "(String <slice len=1>)");
  // Here the constructor is accepted but its argument is not a string, so the failure comes from
  // the string reader at the argument's offset 0x1 instead of the kind-level message.
  EXPECT_EQ(codec_error([] { decode(kind_of_braxel, doc(bytes({0xb0, 0x11}), 0)); }),
            "Braxel: decode: expected string at offset=0x1");
}

TEST_F(Builtin_data, PrintOrderAndHash) {
  EXPECT_EQ(show_kind(Decomp{""}), "Decomp {decomp_name = \"\"}");
  EXPECT_EQ(show_kind(Logic_core{"a\"b"}), "Logic_core {logic_core_name = \"a\\\"b\"}");
  // Order compares constructor position first, so Logic_core precedes Special whatever the strings
  // and Decomp follows Tactic; within one constructor strings compare bytewise, so "ab" sorts
  // before "b".
  EXPECT_LT(compare_kind(Logic_core{"zzz"}, Special{"a"}), 0);
  EXPECT_GT(compare_kind(Decomp{"a"}, Tactic{"z"}), 0);
  EXPECT_LT(compare_kind(Tactic{"ab"}, Tactic{"b"}), 0);
  EXPECT_FALSE(equal_kind(Special{"x"}, Tactic{"x"}));
  // Pins the exact hash of one value; the next line shows that the constructor, not only the
  // string, feeds the hash.
  EXPECT_EQ(hash_kind(Special{"ite"}), 0x3811686f74ef1231);
  EXPECT_NE(hash_kind(Special{"x"}), hash_kind(Tactic{"x"}));
}

TEST_F(Builtin_data, RegisteredDeclaration) {
  const auto* e = orvanekit::typereg::find(orvanekit::typereg::global(), "Orvanex_api__Builtin_data", "kind");
  ASSERT_NE(e, nullptr);
  const auto& alg = std::get<orvanekit::typereg::Ty_def::Algebraic>(e->decl.def);
  ASSERT_EQ(alg.cstors.size(), 4u);
  EXPECT_EQ(alg.cstors[2].name, "Tactic");
  EXPECT_EQ(alg.cstors[2].labels, std::optional<std::vector<std::string>>({"tac_name"}));
  EXPECT_FALSE(e->decl.unboxed);
}

}  // namespace
