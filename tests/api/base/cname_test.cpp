/*
 * Tests the content name, a record of a name, a content hash and an is_key flag. It checks the
 * printed forms, the slug text and every outcome of the slug parser, and the Braxel form: a tag-6
 * wrapped array whose hash blob is shared when repeated. It also checks the reader's failures and
 * the record and alias the module registers.
 */
#include "api/base/cname.hpp"

#include <gtest/gtest.h>

#include "tests/api/base/core_support.hpp"

namespace {

using namespace core_support;
namespace C = orvanex::api::Cname;
namespace H = orvanex::api::Chash;

class Cname : public ::testing::Test {
 protected:
  void SetUp() override { core_support::init(); }
};

H::t zeros() { return H::t{std::string(32, '\0')}; }

TEST_F(Cname, PrintedForms) {
  C::t x{"x", zeros(), false};
  EXPECT_EQ(C::show(x), "x/" + std::string(43, 'A'));
  EXPECT_EQ(orvanekit::pp::show(C::pp, x), "x/" + std::string(43, 'A'));
  EXPECT_EQ(C::show_abbrev(x), "x/AAAAAAAA");
  EXPECT_EQ(orvanekit::pp::show(C::pp_abbrev, x), "x/AAAAAAAA");
  EXPECT_EQ(orvanekit::pp::show(C::pp_name, x), "x");
  // is_key never shows, but counts for equality and order.
  C::t xk{"x", zeros(), true};
  EXPECT_EQ(C::show(xk), C::show(x));
  EXPECT_FALSE(C::equal(x, xk));
  EXPECT_LT(C::compare(x, xk), 0);
  EXPECT_NE(C::hash(x), C::hash(xk));
  // Pins the exact hash of x.
  EXPECT_EQ(C::hash(x), 0x0d0e840ec1ed03e6);
}

TEST_F(Cname, SlugsRoundTrip) {
  H::t h = H::make(H::string, std::string("content"));
  // Round trips cover both key states, a name containing '/', an empty name and a 50-byte name.
  for (const C::t& c : {C::t{"f", h, true}, C::t{"f", h, false}, C::t{"a/b", h, true}, C::t{"", h, false},
                        C::t{std::string(50, 'n'), h, true}}) {
    std::string slug = C::slugify(c);
    auto back = C::unslugify(slug);
    ASSERT_TRUE(back.has_value()) << slug;
    EXPECT_TRUE(C::equal(*back, c)) << slug;
  }
  // Keys slug as the name, '/', then the hash slug; non-keys also carry the "notkey-" prefix,
  // which the parser strips when it clears is_key.
  EXPECT_EQ(C::slugify(C::t{"f", h, true}), "f/" + H::slugify(h));
  EXPECT_EQ(C::slugify(C::t{"f", h, false}), "notkey-f/" + H::slugify(h));
  // A key named "notkey-..." comes back as a non-key with a shorter name.
  auto odd = C::unslugify(C::slugify(C::t{"notkey-g", h, true}));
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->name, "g");
  EXPECT_FALSE(odd->is_key);
}

TEST_F(Cname, SlugParsingFailures) {
  // Short texts, even well-formed ones.
  EXPECT_FALSE(C::unslugify(C::slugify(C::t{"x", H::dummy(), true})).has_value());
  EXPECT_FALSE(C::unslugify(std::string(33, 'a')).has_value());
  EXPECT_FALSE(C::unslugify(std::string(40, 'a')).has_value());  // no "/"
  H::t h = H::make(H::string, std::string("content"));
  std::string slug = C::slugify(C::t{"f", h, true});
  // Without its final "=" the slug loses a real character of the hash.
  EXPECT_EQ(structured_error([&] { C::unslugify(slug.substr(0, slug.size() - 1)); }),
            std::make_pair(std::string("DeserializationError"), std::string("chash: expected 32B, got a blob 31B long.")));
  // A '+' in the hash part makes unslugify return no value, while an empty hash after '/' throws
  // Invalid_argument, so these two failures take different paths.
  std::string plus = slug;
  plus[5] = '+';
  EXPECT_FALSE(C::unslugify(plus).has_value());
  EXPECT_THROW(C::unslugify(std::string(40, 'a') + "/"), orvanekit::common::Invalid_argument);
}

TEST_F(Cname, BraxelFormByteForByte) {
  C::t x{"x", zeros(), true};
  // The hash's Blob, the record's array [name; pointer; true], the tag 6.
  std::string expected = bytes({0x5f, 0x11}) + std::string(32, '\0') +
                         bytes({0x63, 0x41, 'x', 0xff, 0x15, 0x01, 0x86, 0xf6, 0x01});
  EXPECT_EQ(hex(encode(C::to_braxel, x)), hex(expected));
  EXPECT_TRUE(C::equal(decode(C::of_braxel, expected), x));
  // Twice in a list: written once, then pointed at.
  auto list = [](Enc::t& e, const std::vector<C::t>& xs) { return Enc::list_of(C::to_braxel, e, xs); };
  std::string twice = encode(list, std::vector<C::t>{x, x});
  EXPECT_EQ(hex(twice), hex(expected.substr(0, expected.size() - 1) + bytes({0x62, 0xf2, 0xf3, 0x02})));
  auto back = decode([](Dec::t& d, Dec::offset o) { return Dec::list_of(C::of_braxel, d, o); }, twice);
  ASSERT_EQ(back.size(), 2u);
  // The second entry, read through the pointer, decodes to the same record.
  EXPECT_TRUE(C::equal(back[1], x));
}

TEST_F(Cname, ReaderFailures) {
  // The reader requires tag 6 and rejects tag 7 with its own message; a root that is not a tag
  // fails in the tag reader instead.
  EXPECT_EQ(codec_error([] { decode(C::of_braxel, doc(bytes({0x87, 0x50}), 0)); }),
            "expected a `tag(6, \xE2\x80\xA6)`");
  EXPECT_EQ(codec_error([] { decode(C::of_braxel, doc(bytes({0x50}), 0)); }),
            "Braxel: decode: expected tag at offset=0x0");
  // This array stops after the name and the hash, so reading is_key exhausts the cursor.
  EXPECT_EQ(codec_error([] { decode(C::of_braxel, doc(bytes({0x62, 0x41, 'x', 0x50, 0x86, 0xf4}), 4)); }),
            "Braxel: cursor: no more elements");
  // A string where the hash blob belongs fails in the blob reader, at that item's offset 0x3.
  EXPECT_EQ(codec_error([] { decode(C::of_braxel, doc(bytes({0x63, 0x41, 'x', 0x41, 'y', 0x01, 0x86, 0xf6}), 6)); }),
            "Braxel: decode: expected blob at offset=0x3");
  // A short hash is read without complaint.
  C::t c = decode(C::of_braxel, doc(bytes({0x63, 0x41, 'x', 0x51, 0x07, 0x00, 0x86, 0xf6}), 6));
  EXPECT_EQ(c.chash.bytes, std::string(1, '\x07'));
  EXPECT_FALSE(c.is_key);
}

TEST_F(Cname, RegisteredDeclarations) {
  const auto& reg = orvanekit::typereg::global();
  const auto* r = orvanekit::typereg::find(reg, "Orvanex_api__Cname", "t_");
  ASSERT_NE(r, nullptr);
  const auto& rec = std::get<orvanekit::typereg::Ty_def::Record>(r->decl.def);
  ASSERT_EQ(rec.fields.size(), 3u);
  EXPECT_EQ(orvanekit::typereg::Ty_expr::show(rec.fields[1].second),
            orvanekit::typereg::Ty_expr::show(orvanekit::typereg::Ty_expr::cstor("Chash.t", {})));
  const auto* t = orvanekit::typereg::find(reg, "Orvanex_api__Cname", "t");
  ASSERT_NE(t, nullptr);
  const auto& alias = std::get<orvanekit::typereg::Ty_def::Alias>(t->decl.def);
  // t is t_ wrapped in Util_braxel.With_tag6.t, while t_ is the three-field record.
  EXPECT_EQ(orvanekit::typereg::Ty_expr::show(alias.expr),
            orvanekit::typereg::Ty_expr::show(orvanekit::typereg::Ty_expr::cstor(
                "Util_braxel.With_tag6.t", {orvanekit::typereg::Ty_expr::cstor("t_", {})})));
}

}  // namespace
