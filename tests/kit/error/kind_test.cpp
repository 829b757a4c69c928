/*
 * Tests error kinds: their hash, equality and order by name, sets and tables keyed by kind,
 * printing, and the Braxel encoding as a plain string.
 */
#include "kit/error/kind.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"

namespace K = orvanekit::error::Kind;
namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;

TEST(Kind, Hash) {
  // These pin fixed hash values, including the one for the empty name.
  EXPECT_EQ(K::hash(K::make("")), 0x0bf29ce484222325LL);
  EXPECT_EQ(K::hash(K::make("abc")), 0x18dcca186bafadcbLL);
  std::string a(129, 'x'), b(129, 'x');
  a += "tail one";
  b += "other tail";
  // Only the first 129 bytes feed the hash. These names match there and differ only after, so
  // their hashes are equal.
  EXPECT_EQ(K::hash(K::make(a)), K::hash(K::make(b)));
  // The 129th byte still counts.
  std::string c(128, 'x'), d(128, 'x');
  c += 'a';
  d += 'b';
  EXPECT_NE(K::hash(K::make(c)), K::hash(K::make(d)));
  // The hash stays non-negative even for 1000 bytes of 0xff.
  EXPECT_GE(K::hash(K::make(std::string(1000, '\xff'))), 0);
}

TEST(Kind, EqualityAndOrder) {
  EXPECT_TRUE(K::equal(K::make("Timeout"), K::timeout()));
  EXPECT_EQ(K::compare(K::make("Todo"), K::todo()), 0);
  EXPECT_EQ(K::hash(K::make("Todo")), K::hash(K::todo()));
  EXPECT_LT(K::compare(K::timeout(), K::todo()), 0);
  // Names compare byte by byte, and a proper prefix sorts first.
  EXPECT_LT(K::compare(K::make("Time"), K::timeout()), 0);
  EXPECT_GT(K::compare(K::make("\xff"), K::make("a")), 0);  // unsigned bytes
  EXPECT_EQ(K::generic_internal_error().name, "GenericInternalError");
  K::Set s{K::todo(), K::timeout(), K::make("Todo")};
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s.begin()->name, "Timeout");
  K::Tbl<int> tbl;
  tbl[K::make("x")] = 1;
  EXPECT_EQ(tbl.at(K::make("x")), 1);
}

TEST(Kind, Printing) {
  EXPECT_EQ(K::show(K::todo()), "{ Kind.name = \"Todo\" }");
  EXPECT_EQ(K::show(K::timeout()), "{ Kind.name = \"Timeout\" }");
  // A quote and a newline in a name are printed escaped.
  EXPECT_EQ(K::show(K::make("a\"b\n")), "{ Kind.name = \"a\\\"b\\n\" }");
}

TEST(Kind, Braxel) {
  E::t e = E::create();
  E::immediate v = K::to_braxel(e, K::make("SomeKindNoModuleDefines"));
  // to_braxel returns the name as a string immediate and writes nothing into the encoder's buffer.
  EXPECT_EQ(E::internal_size(e), 0);
  EXPECT_TRUE(Imm::equal(v, Imm::string("SomeKindNoModuleDefines")));
  auto bytes = E::encode_to_string(K::to_braxel, K::make("SomeKindNoModuleDefines"));
  EXPECT_EQ(D::decode_string(K::of_braxel, bytes).name, "SomeKindNoModuleDefines");
  auto not_a_string = E::encode_to_string([](E::t&, int) { return Imm::int_(3); }, 0);
  try {
    D::decode_string(K::of_braxel, not_a_string);
    FAIL();
  } catch (const orvanekit::common::Braxel_error& err) {
    // The decode error names the offset of the value that is not a string.
    EXPECT_EQ(err.message(), "Braxel: decode: expected string at offset=0x0");
  }
}
