/*
 * Tests the Fun and Ty builtin records: their printed forms, field-by-field equality, Braxel
 * encoding checked against vocab fixtures, and how the reader handles long, short and mistyped
 * arrays. The plus helper builds a Fun whose id and kind both come from Logic_core "+", so tests
 * vary only the lassoc, commutative and connective flags. SetUp calls vocab_support::init before
 * each test.
 */
#include "api/base/builtin.hpp"

#include <gtest/gtest.h>

#include "tests/api/base/vocab_support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace B = orvanex::api::Builtin;
namespace Bd = orvanex::api::Builtin_data;

class Builtin : public ::testing::Test {
 protected:
  void SetUp() override { vocab_support::init(); }
};

B::Fun::t plus(bool lassoc, bool comm, bool conn) {
  return B::Fun::t{builtin("plus", Bd::Logic_core{"+"}), Bd::Logic_core{"+"}, lassoc, comm, conn};
}

TEST_F(Builtin, PrintedForms) {
  EXPECT_EQ(B::Fun::show(plus(false, true, false)),
            "{ id = plus; kind = Logic_core {logic_core_name = \"+\"}; lassoc = false;\n"
            "  commutative = true; connective = false }");
  B::Ty::t ty{local("int", 3), Bd::Special{"int"}};
  EXPECT_EQ(B::Ty::show(ty), "{ id = int/3; kind = Special {tag = \"int\"} }");
  EXPECT_EQ(orvanekit::pp::show(B::Ty::pp, ty), B::Ty::show(ty));
}

TEST_F(Builtin, Equality) {
  EXPECT_TRUE(B::Fun::equal(plus(true, false, true), plus(true, false, true)));
  // Equality checks every flag: changing only connective, or only lassoc, makes the records
  // differ.
  EXPECT_FALSE(B::Fun::equal(plus(true, false, true), plus(true, false, false)));
  EXPECT_FALSE(B::Fun::equal(plus(true, false, true), plus(false, false, true)));
  B::Fun::t other = plus(true, false, true);
  other.kind = Bd::Special{"+"};
  EXPECT_FALSE(B::Fun::equal(plus(true, false, true), other));
  EXPECT_TRUE(B::Ty::equal(B::Ty::t{pers("t"), Bd::Special{"t"}}, B::Ty::t{pers("t"), Bd::Special{"t"}}));
  EXPECT_FALSE(B::Ty::equal(B::Ty::t{pers("t"), Bd::Special{"t"}}, B::Ty::t{pers("u"), Bd::Special{"t"}}));
}

TEST_F(Builtin, SharedByIdentifier) {
  // Two records with one identifier: the first one written stands for both.
  std::string doc = vocab_fixture("builtin_funs");
  std::vector<B::Fun::t> funs = {plus(false, true, false), plus(true, false, true)};
  EXPECT_EQ(hex(encode_list(B::Fun::to_braxel, funs)), hex(doc));
  auto back = decode_list(B::Fun::of_braxel, doc);
  ASSERT_EQ(back.size(), 2u);
  // Every decoded record carries the first record's flags (false, true, false), so the second
  // record's lassoc and connective values are lost on the way through the document.
  for (const auto& f : back) {
    EXPECT_TRUE(B::Fun::equal(f, funs[0]));
    EXPECT_FALSE(f.lassoc);
    EXPECT_TRUE(f.commutative);
    EXPECT_FALSE(f.connective);
  }
  B::Ty::t ty{builtin("int", Bd::Special{"int"}), Bd::Special{"int"}};
  std::string tdoc = vocab_fixture("builtin_ty");
  EXPECT_EQ(hex(encode(B::Ty::to_braxel, ty)), hex(tdoc));
  EXPECT_TRUE(B::Ty::equal(decode(B::Ty::of_braxel, tdoc), ty));
}

TEST_F(Builtin, ReaderShapes) {
  // [id; kind; F; T; F; extra]: the extra item is ignored.
  std::string uid = "\x62\x41x\xa1";  // [ "x"; Persistent ] at offset 0
  std::string kind = "\xb1\x41k";     // Logic_core "k" at offset 4
  std::string six = uid + kind + bytes({0x66, 0xf7, 0xf4, 0x00, 0x01, 0x00, 0x12, 0x06});
  B::Fun::t f = decode(B::Fun::of_braxel, six);
  EXPECT_EQ(Uid::show_full(f.id), "x");
  EXPECT_FALSE(f.lassoc);
  EXPECT_TRUE(f.commutative);
  EXPECT_FALSE(f.connective);
  // This array is short of the last flag, so the cursor runs out and reports no more elements
  // before any bool reader fails.
  std::string four = uid + kind + bytes({0x64, 0xf7, 0xf4, 0x00, 0x01, 0x04});
  EXPECT_EQ(codec_error([&] { decode(B::Fun::of_braxel, four); }), "Braxel: cursor: no more elements");
  // A non-bool item where a flag belongs fails inside the bool reader, which reports that item's
  // own offset 0xb rather than the record's.
  std::string not_bool = uid + kind + bytes({0x65, 0xf7, 0xf4, 0x00, 0x11, 0x00, 0x05});
  EXPECT_EQ(codec_error([&] { decode(B::Fun::of_braxel, not_bool); }), "Braxel: decode: expected bool at offset=0xb");
  // Ty's reader expects an array at the root; a document whose root is something else fails at
  // offset 0.
  EXPECT_EQ(codec_error([&] { decode(B::Ty::of_braxel, bytes({0x02, 0x00})); }),
            "Braxel: decode: expected array at offset=0x0");
}

}  // namespace
