/*
 * Tests sub-anchors and anchors: their printed forms, order, equality and hashing, their braxel
 * layout against stored fixtures, the sharing of long file names in the encoding, reading errors,
 * and a decoding that loops back on itself. The fixture's `SetUp` initialises the vocabulary
 * support before each test.
 */
#include "api/base/anchor.hpp"

#include <gtest/gtest.h>

#include "api/base/hash.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "tests/api/base/vocab_support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace SA = orvanex::api::Sub_anchor;
namespace A = orvanex::api::Anchor;
namespace Hs = orvanex::api::Hash;

class Anchor : public ::testing::Test {
 protected:
  void SetUp() override { vocab_support::init(); }
};

const std::string long_file = "src/long_file_name.iml";

TEST_F(Anchor, SubAnchorFormsOrderAndHash) {
  SA::t s{"a\"b.iml", -2};
  EXPECT_EQ(SA::show(s), "{ fname = \"a\\\"b.iml\"; anchor = -2 }");
  EXPECT_EQ(SA::show_fname(s.fname), "\"a\\\"b.iml\"");
  // Comparison goes by file name first and then by anchor, so "a" with 5 sorts before "b" with 1.
  EXPECT_LT(SA::compare(SA::t{"a", 5}, SA::t{"b", 1}), 0);
  EXPECT_LT(SA::compare(SA::t{"a", 1}, SA::t{"a", 5}), 0);
  EXPECT_EQ(SA::compare(SA::t{"a", 1}, SA::t{"a", 1}), 0);
  EXPECT_TRUE(SA::equal(SA::t{"a", 1}, SA::t{"a", 1}));
  EXPECT_FALSE(SA::equal(SA::t{"a", 1}, SA::t{"a", 2}));
  // The hash combines the string hash of the file name with the integer hash of the anchor.
  EXPECT_EQ(SA::hash(s), Hs::combine2(Hs::hash_string("a\"b.iml"), Hs::hash_int(-2)));
  // Names hash over their first 129 bytes.
  std::string n1(200, 'n'), n2(200, 'n');
  n2[150] = 'm';
  // The names differ only at byte 150, beyond the hashed prefix, so the hashes agree while
  // equality still tells them apart.
  EXPECT_EQ(SA::hash(SA::t{n1, 3}), SA::hash(SA::t{n2, 3}));
  EXPECT_FALSE(SA::equal(SA::t{n1, 3}, SA::t{n2, 3}));
  // -1 enters as seven 0xFF bytes and one 0x7F byte.
  EXPECT_EQ(Hs::hash_int(-1), Hs::hash_int(std::int64_t{0x7fffffffffffffff}));
  // Writing the same key twice leaves one entry holding 2, and the ordered map puts the "a" key
  // first although it was listed second.
  SA::Tbl::t<int> tbl;
  tbl[SA::t{"f", 1}] = 1;
  tbl[SA::t{"f", 1}] += 1;
  EXPECT_EQ(tbl.size(), 1u);
  SA::Map::t<int> m{{SA::t{"b", 0}, 1}, {SA::t{"a", 9}, 2}};
  EXPECT_EQ(m.begin()->first.fname, "a");
}

TEST_F(Anchor, SubAnchorSharing) {
  // `long_file` appears three times and "a.iml" twice, and the encoding must match the stored
  // fixture byte for byte.
  std::vector<SA::t> xs = {{long_file, 1}, {long_file, 2}, {"a.iml", -1}, {"a.iml", 3}, {long_file, 1}};
  std::string doc = vocab_fixture("sub_anchors");
  EXPECT_EQ(hex(encode_list(SA::to_braxel, xs)), hex(doc));
  // The long name is written once, on its own, before the first record.
  EXPECT_EQ(doc.substr(2, long_file.size()), long_file);
  EXPECT_EQ(doc.find(long_file, 3), std::string::npos);
  // An 8-byte name stays inline in every record.
  std::string eight = encode_list(SA::to_braxel, std::vector<SA::t>{{"abcd.iml", 1}, {"abcd.iml", 2}});
  EXPECT_EQ(hex(eight), "6248616263642e696d6c11" "6248616263642e696d6c12" "62ff07fd" "03");
  // A 20-byte name is written once.
  std::string twenty(20, 'z');
  std::string shared = encode_list(SA::to_braxel, std::vector<SA::t>{{twenty, 1}, {twenty, 2}});
  EXPECT_EQ(hex(shared.substr(0, 2)), "4f05");
  EXPECT_EQ(shared.find(twenty, 3), std::string::npos);
  // Reading the fixture back must give records equal to the originals, shared names included.
  auto back = decode_list(SA::of_braxel, doc);
  ASSERT_EQ(back.size(), xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_TRUE(SA::equal(back[i], xs[i])) << i;
}

TEST_F(Anchor, SubAnchorReading) {
  // [ "f"; 5; true ]: the third item is ignored.
  EXPECT_TRUE(SA::equal(decode(SA::of_braxel, bytes({0x63, 0x41, 'f', 0x15, 0x01, 0x04})), SA::t{"f", 5}));
  // Too few items, a non-integer anchor and a non-string name each fail with the codec's message
  // naming the offset.
  EXPECT_EQ(codec_error([] { decode(SA::of_braxel, bytes({0x61, 0x41, 'f', 0x02})); }),
            "Braxel: cursor: no more elements");
  EXPECT_EQ(codec_error([] { decode(SA::of_braxel, bytes({0x62, 0x41, 'f', 0x01, 0x03})); }),
            "Braxel: decode: expected integer at offset=0x3");
  EXPECT_EQ(codec_error([] { decode(SA::of_braxel, bytes({0x62, 0x11, 0x12, 0x02})); }),
            "Braxel: decode: expected string at offset=0x1");
  // A negative anchor (kind 2, n = 4).
  EXPECT_EQ(decode(SA::of_braxel, bytes({0x62, 0x41, 'f', 0x24, 0x03})).anchor, -5);
}

TEST_F(Anchor, AnchorFormsAndOrder) {
  A::t named = A::Named{cname_f()};
  A::t e3 = A::Eval{3};
  A::t pc = A::Proof_check{A::t{A::Eval{3}}};
  A::t dc = A::Decomp{A::t{A::Proof_check{A::t{A::Eval{-5}}}}};
  EXPECT_EQ(A::show(pc), "(Proof_check (Eval 3))");
  EXPECT_EQ(A::show(dc), "(Decomp (Proof_check (Eval -5)))");
  EXPECT_EQ(A::show(named), "(Named " + orvanex::api::Cname::show(cname_f()) + ")");
  // Listed in increasing order: Named, then Eval by number, then Proof_check by argument, then
  // Decomp, so compare must be strictly monotone in both directions.
  std::vector<A::t> ordered = {named, A::t{A::Eval{-1}}, e3, pc, A::t{A::Proof_check{A::t{A::Eval{4}}}}, dc};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(A::compare(ordered[i], ordered[i + 1]), 0) << i;
    EXPECT_GT(A::compare(ordered[i + 1], ordered[i]), 0) << i;
    EXPECT_FALSE(A::equal(ordered[i], ordered[i + 1])) << i;
  }
  // Equality looks at the constructor as well as its argument.
  EXPECT_TRUE(A::equal(pc, A::t{A::Proof_check{A::t{A::Eval{3}}}}));
  EXPECT_FALSE(A::equal(pc, A::t{A::Decomp{A::t{A::Eval{3}}}}));
}

TEST_F(Anchor, AnchorLayoutAndReading) {
  std::vector<A::t> xs = {A::Named{cname_f()}, A::Eval{3}, A::Proof_check{A::t{A::Eval{3}}},
                          A::Decomp{A::t{A::Proof_check{A::t{A::Eval{-5}}}}}};
  std::string doc = vocab_fixture("anchors");
  // The fixture fixes the exact bytes of all four forms.
  EXPECT_EQ(hex(encode_list(A::to_braxel, xs)), hex(doc));
  auto back = decode_list(A::of_braxel, doc);
  ASSERT_EQ(back.size(), xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_TRUE(A::equal(back[i], xs[i])) << A::show(back[i]);
  // Eval with an Int of kind 2 and n = 4.
  EXPECT_EQ(A::show(decode(A::of_braxel, bytes({0xb1, 0x24, 0x01}))), "(Eval -5)");
  const std::string loc = "File \"src/core/anchor\", line 1, characters 0-147";
  // Each refusal names the type and its definition location, then the value actually found,
  // printed as a constructor with its number and, for those with arguments, a cursor.
  auto msg = [&](const std::string& got) { return "expected value of type t (defined in at " + loc + "), got " + got; };
  EXPECT_EQ(codec_error([] { decode(A::of_braxel, bytes({0xb4, 0x11, 0x01})); }),
            msg("(CstorN (4, <braxel.cursor :off=1 :num-items=1>))"));
  EXPECT_EQ(codec_error([] { decode(A::of_braxel, bytes({0xa1, 0x00})); }), msg("(Cstor0 1)"));
  EXPECT_EQ(codec_error([] { decode(A::of_braxel, bytes({0xc1, 0x00, 0x01})); }),
            msg("(CstorN (1, <braxel.cursor :off=2 :num-items=0>))"));
  EXPECT_EQ(codec_error([] { decode(A::of_braxel, bytes({0xb1, 0x41, 'x', 0x02})); }),
            "Braxel: decode: expected integer at offset=0x1");
}

TEST_F(Anchor, SelfReferenceStopsCleanly) {
  // A Proof_check whose argument points back at itself.
  orvanekit::common::Scoped_depth_limit limit(1000);
  EXPECT_THROW(decode(A::of_braxel, bytes({0xb2, 0xf0, 0x01})), orvanekit::common::Stack_overflow);
}

}  // namespace
