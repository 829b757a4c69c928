/*
 * Checks identifier sets and cliques against committed Braxel fixtures. Both write one canonical
 * increasing-order array and read it back as an equal set, even when the input is unordered or
 * repeats items. Other tests pin line breaking in the printer, set order, equality, hashing and
 * reader error text.
 */
#include "api/base/uid_set.hpp"

#include <gtest/gtest.h>

#include "api/base/hash.hpp"
#include "kit/common/exn.hpp"
#include "tests/api/base/vocab_support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace Uid = orvanex::api::Uid;
namespace S = orvanex::api::Uid_set;
namespace Cl = orvanex::api::Clique;
namespace V = orvanex::api::Void;
namespace Hs = orvanex::api::Hash;

class Uid_set : public ::testing::Test {
 protected:
  void SetUp() override { vocab_support::init(); }
};

TEST_F(Uid_set, EmptySet) {
  S::t empty;
  std::string doc = encode(S::to_braxel, empty);
  EXPECT_EQ(hex(doc), "6000");
  EXPECT_TRUE(decode(S::of_braxel, doc).empty());
  EXPECT_EQ(S::show(empty), "{}");
  // The empty set's hash is the seed that OrderEqualityHash folds each element into.
  EXPECT_EQ(S::hash(empty), 67);
}

TEST_F(Uid_set, LayoutAndReading) {
  // The items are listed out of order, yet the encoder must still reproduce the canonical fixture
  // byte for byte.
  S::t s{pers("c"), pers("b"), local("a", 1)};
  std::string canonical = vocab_fixture("uid_set");
  EXPECT_EQ(hex(encode(S::to_braxel, s)), hex(canonical));
  EXPECT_TRUE(S::equal(decode(S::of_braxel, canonical), s));
  // Decreasing order with a repeated item reads as the same set; written
  // back, it is in increasing order again.
  S::t back = decode(S::of_braxel, vocab_fixture("uid_set_unordered"));
  EXPECT_TRUE(S::equal(back, s));
  EXPECT_EQ(hex(encode(S::to_braxel, back)), hex(canonical));
  // The clique has the same form and printer.
  EXPECT_EQ(hex(encode(Cl::to_braxel, s)), hex(canonical));
  EXPECT_TRUE(Cl::equal(decode(Cl::of_braxel, canonical), s));
  EXPECT_EQ(S::show(s), "{a/1 b c}");
  EXPECT_EQ(Cl::show(s), "{a/1 b c}");
  // Of two equal items the first read stays.
  std::string two = encode(
      [](Enc::t& e, const Uid::t& x) {
        // y is a fresh node equal to x, so the document holds two equal items and the reader must
        // keep just one.
        Uid::t y = Uid::make(x.name(), x.view());
        return Enc::array(e, {Uid::to_braxel(e, x), Uid::to_braxel(e, y)});
      },
      pers("x"));
  EXPECT_EQ(decode(S::of_braxel, two).size(), 1u);
}

TEST_F(Uid_set, PrintingBreaks) {
  S::t s;
  // Twelve items overflow one line, so the expected text breaks after every five items and indents
  // each following line by one space.
  for (int i = 0; i < 12; ++i) s.insert(local("identifier", i));
  EXPECT_EQ(S::show(s),
            "{identifier/0 identifier/1 identifier/2 identifier/3 identifier/4\n"
            " identifier/5 identifier/6 identifier/7 identifier/8 identifier/9\n"
            " identifier/10 identifier/11}");
}

TEST_F(Uid_set, OrderEqualityHash) {
  Uid::t a = pers("a"), b = pers("b");
  S::t sa{a}, sab{a, b}, sb{b};
  // Sets compare element by element in increasing order: {a} is a prefix of {a b} and sorts first,
  // while {b} loses at its first element because b follows a.
  EXPECT_LT(S::compare(sa, sab), 0);
  EXPECT_GT(S::compare(sb, sab), 0);
  EXPECT_EQ(S::compare(sab, S::t{pers("b"), pers("a")}), 0);
  EXPECT_LT(S::compare(S::t{}, sa), 0);
  EXPECT_TRUE(S::equal(sab, S::t{pers("b"), pers("a")}));
  EXPECT_FALSE(S::equal(sa, sab));
  EXPECT_FALSE(S::equal(sa, sb));
  // The hash folds combine2 over the elements in increasing order, starting from the empty-set
  // hash.
  EXPECT_EQ(S::hash(sab), Hs::combine2(Hs::combine2(67, Uid::hash(a)), Uid::hash(b)));
}

TEST_F(Uid_set, ReaderFailures) {
  EXPECT_EQ(codec_error([] { decode(S::of_braxel, bytes({0x11, 0x00})); }),
            "Braxel: decode: expected array at offset=0x0");
  EXPECT_EQ(codec_error([] { decode(Cl::of_braxel, bytes({0x11, 0x00})); }),
            "Braxel: decode: expected array at offset=0x0");
  // An item that is not an identifier.
  EXPECT_EQ(codec_error([] { decode(S::of_braxel, bytes({0x61, 0x11, 0x01})); }),
            "Braxel: decode: expected array at offset=0x1");
}

TEST_F(Uid_set, VoidReaderAlwaysFails) {
  // The Void reader must throw Assert_failure; reaching FAIL means decode returned instead.
  try {
    decode(V::of_braxel, bytes({0x02, 0x00}));
    FAIL() << "no failure";
  } catch (const orvanekit::common::Assert_failure& e) {
    EXPECT_EQ(e.to_string(), "File \"src/core/void\", line 8, characters 23-35: Assertion failed");
  }
}

}  // namespace
