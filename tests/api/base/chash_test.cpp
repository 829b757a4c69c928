/*
 * Tests the 32-byte content hash type. It checks the digest against BLAKE2b-256 test vectors and
 * against the bare libsodium state, the base64url text and slug forms with their size checks, and
 * unsigned bytewise ordering. It also checks the Braxel encoding, where equal hashes within one
 * document share a single blob, hashing a file, and the exact byte stream each builder feeds to
 * the digest. The zeros helper gives a 32-byte hash whose every byte is 0.
 */
#include "api/base/chash.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

#include "api/base/hash.hpp"
#include "tests/api/base/core_support.hpp"

namespace {

using namespace core_support;
namespace C = orvanex::api::Chash;

class Chash : public ::testing::Test {
 protected:
  void SetUp() override { core_support::init(); }
};

C::t zeros() { return C::t{std::string(32, '\0')}; }

TEST_F(Chash, Blake2b256TestVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<char>(i));
  const Case cases[] = {
      {"", "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
      {"abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
      {"The quick brown fox jumps over the lazy dog",
       "01718cec35cd3d796dd00020e0bfecb473ad23457d063b75eff29c0ffa2e58a9"},
      {all_bytes, "39a7eb9fedc19aabc83425c6755dd90e6f9d0c804964a1f4aaeea3b9fb599835"},
  };
  // Each digest is compared as hex of its raw bytes; the 256-byte message covers every byte value
  // once.
  for (const auto& c : cases) EXPECT_EQ(hex(C::make(C::string, c.message).bytes), c.digest);
  EXPECT_EQ(C::to_string(C::make(C::string, std::string("abc"))), "vd2BPGNCOXIxce8_7phXm5SWTjuxyz5CcmLIwGjVIxk");
  // The bare digest state gives the same digest.
  auto st = C::new_hash_();
  // This feeds "abc" straight through libsodium's update and final with a 32-byte output, so the
  // state from new_hash_ must produce the same digest that make does.
  crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>("abc"), 3);
  unsigned char out[32];
  crypto_generichash_final(&st, out, 32);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(out), 32)), cases[1].digest);
}

TEST_F(Chash, TextForms) {
  // 32 bytes take 43 base64url characters with no padding; slugify adds the single '=' that
  // padding needs, and show_abbrev keeps the first 8 characters.
  EXPECT_EQ(C::to_string(zeros()), std::string(43, 'A'));
  EXPECT_EQ(C::slugify(zeros()), std::string(43, 'A') + "=");
  EXPECT_EQ(C::show_abbrev(zeros()), std::string(8, 'A'));
  EXPECT_EQ(C::show(zeros()), C::to_string(zeros()));
  EXPECT_EQ(orvanekit::pp::show(C::pp, zeros()), std::string(43, 'A'));
  // dummy's text is only six characters, and its slug pads to eight with two '='; show_abbrev,
  // which the last check shows takes eight characters, throws on it.
  EXPECT_EQ(C::to_string(C::dummy()), "3q2-7w");
  EXPECT_EQ(C::slugify(C::dummy()), "3q2-7w==");
  EXPECT_TRUE(C::equal(C::_of_string("3q2-7w"), C::dummy()));
  EXPECT_TRUE(C::equal(C::unslugify("3q2-7w=="), C::dummy()));
  EXPECT_THROW(C::show_abbrev(C::dummy()), orvanekit::common::Invalid_argument);
  C::t h = C::make(C::string, std::string("x"));
  EXPECT_TRUE(C::equal(C::unslugify(C::slugify(h)), h));
  // The slug's first 43 characters, without its '=', parse back to the same hash through
  // _of_string.
  EXPECT_TRUE(C::equal(C::_of_string(C::slugify(h).substr(0, 43)), h));
  EXPECT_EQ(C::show_abbrev(h), C::to_string(h).substr(0, 8));
}

TEST_F(Chash, SizeCheck) {
  // 42 characters decode to only 31 bytes, so the size check raises a structured
  // DeserializationError that gives the blob's length.
  EXPECT_EQ(structured_error([] { C::_of_string(std::string(42, 'A')); }),
            std::make_pair(std::string("DeserializationError"), std::string("chash: expected 32B, got a blob 31B long.")));
  EXPECT_EQ(structured_error([] { C::_of_bin("abc"); }).second, "chash: expected 32B, got a blob 3B long.");
  // '+' and '/' belong to standard base64, not the URL-safe alphabet these forms use, so both
  // parsers reject them with Invalid_argument.
  EXPECT_THROW(C::_of_string("AAAA+AAA"), orvanekit::common::Invalid_argument);
  EXPECT_THROW(C::unslugify("AAAA/AAA"), orvanekit::common::Invalid_argument);
  // _of_bin takes raw bytes and checks only their count, so any 32 bytes are accepted as they are.
  EXPECT_EQ(C::_of_bin(std::string(32, 'z')).bytes, std::string(32, 'z'));
}

TEST_F(Chash, Order) {
  C::t low = zeros();
  low.bytes[0] = '\xdd';
  C::t high{std::string("\xDE\xAD\xBE\xEF", 4) + std::string(28, '\0')};
  EXPECT_GT(C::compare(C::dummy(), low), 0);
  EXPECT_LT(C::compare(C::dummy(), high), 0);
  EXPECT_LT(C::compare(zeros(), C::t{std::string(32, '\x80')}), 0);  // bytes compare unsigned
  EXPECT_EQ(C::compare(zeros(), zeros()), 0);
  // A Chash hashes as the generic string hash of its raw bytes.
  EXPECT_EQ(C::hash(zeros()), orvanex::api::Hash::hash_string(std::string(32, '\0')));
}

TEST_F(Chash, BraxelBlobsAreSharedWithinADocument) {
  // A 5-byte blob reads without a size check.
  C::t five = decode(C::of_braxel, doc(bytes({0x55, 1, 2, 3, 4, 5}), 0));
  EXPECT_EQ(five.bytes.size(), 5u);
  // show of a 5-byte hash gives 7 base64url characters, since 40 bits need ceil(40/6) = 7
  // characters.
  EXPECT_EQ(C::show(five).size(), 7u);
  EXPECT_EQ(codec_error([] { decode(C::of_braxel, doc(bytes({0x41, 'x'}), 0)); }),
            "Braxel: decode: expected blob at offset=0x0");
  // The same hash three times: one Blob, three Pointers to it.
  std::vector<C::t> three(3, zeros());
  auto list = [](Enc::t& e, const std::vector<C::t>& xs) { return Enc::list_of(C::to_braxel, e, xs); };
  std::string s = encode(list, three);
  EXPECT_EQ(hex(s), hex(bytes({0x5f, 0x11}) + std::string(32, '\0') +
                        bytes({0x63, 0xff, 0x13, 0xff, 0x15, 0xff, 0x17, 0x06})));
  // Decoding follows each pointer back to the one blob, so all three entries come back equal to
  // zeros.
  auto back = decode([](Dec::t& d, Dec::offset o) { return Dec::list_of(C::of_braxel, d, o); }, s);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_TRUE(C::equal(back[2], zeros()));
  // Two different hashes: two Blobs.
  std::vector<C::t> two{zeros(), C::make(C::string, std::string("abc"))};
  std::string s2 = encode(list, two);
  // The size mirrors the three-entry layout above: two 34-byte blobs, a one-byte list header, a
  // 2-byte pointer per entry and one trailing byte, 74 in all.
  EXPECT_EQ(s2.size(), 34u * 2 + 1 + 2 * 2 + 1);
  // An empty hash stays inline.
  EXPECT_EQ(hex(encode(C::to_braxel, C::t{})), "5000");
}

TEST_F(Chash, HashFile) {
  std::string path = ::testing::TempDir() + "chash_test_file.bin";
  std::string content(100000, 'q');
  content += "end";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  // The 100003-byte file is read in full, so its hash equals the in-memory digest of the same
  // content.
  EXPECT_TRUE(C::equal(C::hash_file(path), C::make(C::string, content)));
  std::remove(path.c_str());
  // Once the file is removed, hash_file raises Sys_error instead of returning a hash.
  EXPECT_THROW(C::hash_file(path), orvanekit::common::Sys_error);
}

// The builder's byte streams, checked against the plain digest of the stream.
TEST_F(Chash, BuilderStreams) {
  auto stream = [](std::string s) { return C::make(C::string, s); };
  // le8 writes a value as 8 little-endian bytes, the form the builders use for lengths and
  // integers below.
  auto le8 = [](std::uint64_t v) {
    std::string s;
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
  };
  std::vector<std::int64_t> one_two{1, 2};
  // A list hashes as "(list", its length, each element, then ")": for {1, 2} that is le8(2),
  // le8(1), le8(2); an empty list still writes its length 0.
  EXPECT_TRUE(C::equal(C::make(C::list(C::int_), one_two), stream("(list" + le8(2) + le8(1) + le8(2) + ")")));
  EXPECT_TRUE(C::equal(C::make(C::list(C::int_), std::vector<std::int64_t>{}), stream("(list" + le8(0) + ")")));
  EXPECT_TRUE(C::equal(C::make(C::option(C::string), std::optional<std::string>("x")), stream("somex")));
  EXPECT_TRUE(C::equal(C::make(C::option(C::string), std::optional<std::string>()), stream("none")));
  // z writes a sign byte, 0 for negative and 1 otherwise, then the magnitude, with none for 0; a
  // rational is its numerator followed by its denominator in that form.
  EXPECT_TRUE(C::equal(C::make(C::z, mpz_class(-5)), stream(bytes({0}) + le8(5))));
  EXPECT_TRUE(C::equal(C::make(C::z, mpz_class(0)), stream(bytes({1}))));
  EXPECT_TRUE(C::equal(C::make(C::q, orvanex::api::Util_braxel::Q::make(1, 2)),
                       stream(bytes({1}) + le8(1) + bytes({1}) + le8(2))));
  EXPECT_TRUE(C::equal(C::make(C::int_, std::int64_t{-1}), C::make(C::int64, std::int64_t{-1})));
  EXPECT_TRUE(C::equal(C::make(C::int32, std::int32_t{-1}), stream(std::string(4, '\xff'))));
  EXPECT_TRUE(C::equal(C::make(C::iter(C::int_), [](auto&&) {}), stream("(iter)")));
  using V = std::vector<std::string>;
  // Strings go into the stream with no length or separator, so ["ab","c"] and ["a","bc"] collide,
  // while the list length still tells ["ab"] from ["a","b"].
  EXPECT_TRUE(C::equal(C::make(C::list(C::string), V{"ab", "c"}), C::make(C::list(C::string), V{"a", "bc"})));
  EXPECT_FALSE(C::equal(C::make(C::list(C::string), V{"ab"}), C::make(C::list(C::string), V{"a", "b"})));
  using I = std::vector<std::int64_t>;
  // list_sorted hashes its elements in sorted order, so input order does not matter, yet its
  // stream differs from list's for the same values.
  EXPECT_TRUE(C::equal(C::make(C::list_sorted(C::int_), I{3, 1, 2}), C::make(C::list_sorted(C::int_), I{1, 2, 3})));
  EXPECT_FALSE(C::equal(C::make(C::list_sorted(C::int_), I{1, 2, 3}), C::make(C::list(C::int_), I{1, 2, 3})));
  std::variant<std::int64_t, std::string> ok = std::int64_t{7};
  // The ok arm of a result is written as "ok:" followed by its value.
  EXPECT_TRUE(C::equal(C::make(C::result(C::int_, C::string), ok), stream("ok:" + le8(7))));
}

TEST_F(Chash, Registered) {
  const auto* e = orvanekit::typereg::find(orvanekit::typereg::global(), "Orvanex_api__Chash", "t");
  ASSERT_NE(e, nullptr);
  // Chash.t is registered as an alias, not as a record or a variant.
  EXPECT_TRUE(std::holds_alternative<orvanekit::typereg::Ty_def::Alias>(e->decl.def));
}

}  // namespace
