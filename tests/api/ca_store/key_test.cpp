/*
 * Checks store keys, which are texts of the form "<kind>:<qualifier>:<payload>" with the kinds
 * hash, task, cname and custom. The builders refuse a ':' in the qualifier. view splits the text
 * at the first two colons and parses the payload into a variant. Malformed text ends as
 * DeserializationError from view, as nullopt from unslugify and as an exception from
 * unslugify_exn, while of_string accepts any text. The remaining tests cover printing, comparison,
 * hashing and the braxel form, including corrupted documents.
 */
#include "api/ca_store/key.hpp"

#include <gtest/gtest.h>

#include "api/base/hash.hpp"
#include "kit/derive/reg.hpp"
#include "tests/api/ca_store/store_support.hpp"

namespace {

using namespace store_support;
namespace K = orvanex::api::ca_store::Key;
namespace H = orvanex::api::Chash;
namespace N = orvanex::api::Cname;

// Registers the store library before each test; Registration reads what it declared.
class Key : public ::testing::Test {
 protected:
  void SetUp() override { orvanex::api::ca_store::init(); }
};

H::t zeros() { return H::t{std::string(32, '\0')}; }
// Feeds s to a fresh builder in one piece and returns the finished hash.
H::t digest(const std::string& s) {
  H::builder b;
  b.feed(s);
  return b.finalize();
}

TEST_F(Key, MakingKeys) {
  // Hash keys and task keys share the same payload form and differ only in kind and qualifier.
  EXPECT_EQ(K::chash("t", zeros()), "hash:t:" + std::string(43, 'A') + "=");
  EXPECT_EQ(K::task("po", zeros()), "task:po:" + std::string(43, 'A') + "=");
  // Only the namespace is checked for ':'; the payload keeps its colons.
  EXPECT_EQ(K::custom("ns", "a:b:c"), "custom:ns:a:b:c");
  N::t name{"f", digest("f's body"), true};
  // A name key takes the qualifier "id", followed by the name's own slug.
  EXPECT_EQ(K::cname(name), "cname:id:" + N::slugify(name));
  // A qualifier with ':' is refused before anything is built.
  EXPECT_EQ(invalid_argument([] { K::chash("a:b", zeros()); }), "chash key: ty cannot contain ':'");
  EXPECT_EQ(invalid_argument([] { K::task(":", zeros()); }), "task key: kind cannot contain ':'");
  EXPECT_EQ(invalid_argument([] { K::custom("n:s", "x"); }), "custom key: namespace cannot contain ':'");
  // A name that is not a key is a caller error.
  try {
    K::cname(N::t{"f", digest("x"), false});
    FAIL() << "no assertion failure";
  } catch (const orvanekit::common::Assert_failure& e) {
    EXPECT_EQ(e.file(), "src/lib/ca_store/key");
  }
}

TEST_F(Key, ViewsOfEveryKind) {
  H::t h = digest("value");
  auto v = K::view(K::chash("Term.t", h));
  // Variant indices: 0 is Chash, 1 is Cname, 2 is Task and 3 is Custom.
  ASSERT_EQ(v.index(), 0u);
  EXPECT_EQ(std::get<K::Chash>(v).ty, "Term.t");
  EXPECT_TRUE(H::equal(std::get<K::Chash>(v).hash, h));

  v = K::view(K::task("decomp", h));
  ASSERT_EQ(v.index(), 2u);
  EXPECT_EQ(std::get<K::Task>(v).kind, "decomp");
  EXPECT_TRUE(H::equal(std::get<K::Task>(v).hash, h));

  // Because only the first two colons split the text, a name containing ':' and '/' comes back
  // whole.
  N::t name{"a:b/c", h, true};  // a name may hold ':' and '/'
  v = K::view(K::cname(name));
  ASSERT_EQ(v.index(), 1u);
  EXPECT_EQ(std::get<K::Cname>(v).qualifier, "id");
  EXPECT_TRUE(N::equal(std::get<K::Cname>(v).name, name));

  v = K::view(K::custom("ns", "a:b:c"));
  ASSERT_EQ(v.index(), 3u);
  EXPECT_EQ(std::get<K::Custom>(v).ns, "ns");
  EXPECT_EQ(std::get<K::Custom>(v).payload, "a:b:c");

  // Empty parts are parts.
  EXPECT_EQ(K::split2_("::"), std::make_tuple(std::string(), std::string(), std::string()));
  // Everything after the second colon stays in the third part, so "a:b:c:d" gives a, b and "c:d".
  EXPECT_EQ(K::split2_("a:b:c:d"), std::make_tuple(std::string("a"), std::string("b"), std::string("c:d")));
}

TEST_F(Key, Accessors) {
  H::t h = digest("value");
  K::t hk = K::chash("ty", h);
  K::t tk = K::task("kind", h);
  N::t name{"f", h, true};
  // The qualifier of a name key is not examined.
  K::t other = K::of_string("cname:other:" + N::slugify(name));
  EXPECT_TRUE(K::as_chash(hk).has_value());
  EXPECT_FALSE(K::as_chash(tk).has_value());
  EXPECT_EQ(K::as_task(tk)->first, "kind");
  EXPECT_FALSE(K::as_task(hk).has_value());
  auto c = K::as_cname(other);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->first, "other");
  EXPECT_TRUE(N::equal(c->second, name));
  EXPECT_FALSE(K::as_cname(hk).has_value());
  EXPECT_TRUE(K::is_task(tk));
  EXPECT_FALSE(K::is_task(hk));
  // Malformed keys raise rather than answer.
  EXPECT_THROW(K::is_task(K::of_string("nocolons")), orvanekit::error::Error_core::E);
  EXPECT_THROW(K::as_chash(K::of_string("blob:x:y")), orvanekit::error::Error_core::E);
}

TEST_F(Key, MalformedKeys) {
  std::string h44 = H::slugify(digest("x"));
  struct Case {
    std::string text;
    std::string message;
  };
  // Rejected as keys: too few parts, no colon at all, the empty text, an unknown kind, and a kind
  // in the wrong case. Bad name slugs are quoted with escapes, so a newline shows as \n. A hash
  // payload of the wrong size reports the decoded length: 3B for four characters, 0B for none.
  const Case cases[] = {
      {"hash:t", "Invalid CA Store key: \"hash:t\""},
      {"nocolon", "Invalid CA Store key: \"nocolon\""},
      {"", "Invalid CA Store key: \"\""},
      {"blob:x:y", "Invalid CA Store key: \"blob:x:y\""},
      {"Hash:t:" + h44, "Invalid CA Store key: \"Hash:t:" + h44 + "\""},
      {"cname:id:zz", "Invalid cname: \"zz\""},
      {"cname:id:\n", "Invalid cname: \"\\n\""},
      {"hash:t:AAAA", "chash: expected 32B, got a blob 3B long."},
      {"task:t:", "chash: expected 32B, got a blob 0B long."},
  };
  // Each malformed text must fail in all three ways: view with this kind and message, unslugify
  // with nullopt, and unslugify_exn with an exception.
  for (const auto& c : cases) {
    EXPECT_EQ(structured_error([&] { K::view(c.text); }),
              std::make_pair(std::string("DeserializationError"), c.message))
        << c.text;
    EXPECT_FALSE(K::unslugify(c.text).has_value()) << c.text;
    EXPECT_THROW(K::unslugify_exn(c.text), orvanekit::error::Error_core::E) << c.text;
  }
  // A hash payload that is not Base64 fails with the decoder's own error.
  EXPECT_THROW(K::view("hash:t:" + std::string(43, '!') + "="), orvanekit::common::Invalid_argument);
  EXPECT_FALSE(K::unslugify("hash:t:" + std::string(43, '!') + "=").has_value());
  // Well-formed texts come back unchanged.
  for (const std::string& ok : {std::string("custom:a:b"), "hash:t:" + h44, std::string("custom::")}) {
    ASSERT_TRUE(K::unslugify(ok).has_value()) << ok;
    EXPECT_EQ(*K::unslugify(ok), ok);
    EXPECT_EQ(K::unslugify_exn(ok), ok);
  }
  // of_string checks nothing.
  EXPECT_EQ(K::of_string("not a key"), "not a key");
}

TEST_F(Key, CompanionsAndPrinting) {
  K::t a = K::custom("a", "b");
  // show and pp wrap the text in "(cstore.key ...)", while to_string and slugify return it bare.
  EXPECT_EQ(K::show(a), "(cstore.key custom:a:b)");
  EXPECT_EQ(orvanekit::pp::show(K::pp, a), "(cstore.key custom:a:b)");
  EXPECT_EQ(K::to_string(a), "custom:a:b");
  EXPECT_EQ(K::slugify(a), "custom:a:b");
  EXPECT_TRUE(K::equal(a, K::of_string("custom:a:b")));
  EXPECT_FALSE(K::equal(a, K::of_string("custom:a:c")));
  // Comparison follows the text's byte order, so "custom:a" sorts before its extension
  // "custom:a:".
  EXPECT_EQ(K::compare(K::of_string("custom:a:b"), K::of_string("custom:a:c")), -1);
  EXPECT_EQ(K::compare(K::of_string("custom:a:c"), K::of_string("custom:a:b")), 1);
  EXPECT_EQ(K::compare(a, a), 0);
  EXPECT_EQ(K::compare(K::of_string("custom:a"), K::of_string("custom:a:")), -1);
  // Same value as Hash::hash_string applied to the key text.
  EXPECT_EQ(K::hash(a), orvanex::api::Hash::hash_string("custom:a:b"));
  // Only the first 129 bytes count.
  EXPECT_EQ(K::hash(K::of_string(std::string(129, 'k') + "x")), K::hash(K::of_string(std::string(129, 'k') + "y")));
  // The builder sees the text's bytes as they are.
  EXPECT_TRUE(H::equal(H::make(K::chasher, a), digest("custom:a:b")));
}

TEST_F(Key, BraxelForm) {
  K::t k = K::custom("a", "b");
  // A tag 7 around the String "custom:a:b", then the trailer.
  std::string one = Enc::encode_to_string(K::to_braxel, k);
  std::string expected = bytes({0x87, 0x4a}) + "custom:a:b";
  // Only the prefix is compared, because a trailer follows it; hex keeps a failing diff readable.
  EXPECT_EQ(hex(one.substr(0, expected.size())), hex(expected));
  EXPECT_EQ(Dec::decode_string(K::of_braxel, one), k);

  // Twice in one document: the key's bytes appear once.
  auto list = [](Enc::t& e, const std::vector<K::t>& xs) {
    std::vector<orvanekit::braxel::Immediate::t> items;
    for (const auto& x : xs) items.push_back(K::to_braxel(e, x));
    return Enc::list(e, items);
  };
  std::string twice = Enc::encode_to_string(list, std::vector<K::t>{k, k});
  // find equal to rfind means the text occurs only once.
  EXPECT_EQ(twice.find("custom:a:b"), twice.rfind("custom:a:b"));
  auto back = Dec::decode_string(
      [](Dec::t& d, Dec::offset o) {
        Dec::cursor c = Dec::array(d, o);
        return Dec::to_list_of([&d](Dec::offset io) { return K::of_braxel(d, io); }, c);
      },
      twice);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], k);
  EXPECT_EQ(back[1], k);

  // The reader does not parse the text.
  std::string odd = Enc::encode_to_string(K::to_braxel, K::of_string("not a key"));
  EXPECT_EQ(Dec::decode_string(K::of_braxel, odd), "not a key");
}

TEST_F(Key, BraxelReaderFailures) {
  // A bare String, a tag 6 around a String, a tag 7 around an integer.
  std::string bare = bytes({0x41, 'k', 0x01});
  // The failure offset shows where reading stopped: 0x0 when the top value is no tag, and 0x1
  // below for the tag's non-string content.
  EXPECT_EQ(codec_error([&] { Dec::decode_string(K::of_braxel, bare); }), "Braxel: decode: expected tag at offset=0x0");
  std::string tag6 = bytes({0x86, 0x41, 'k', 0x02});
  EXPECT_EQ(codec_error([&] { Dec::decode_string(K::of_braxel, tag6); }), "expected a `tag(7, \xE2\x80\xA6)`");
  std::string tag7int = bytes({0x87, 0x13, 0x01});
  EXPECT_EQ(codec_error([&] { Dec::decode_string(K::of_braxel, tag7int); }),
            "Braxel: decode: expected string at offset=0x1");
}

TEST_F(Key, CorruptedDocumentsFailCleanly) {
  // A list of a shared key and a long one, every bit flipped in turn, and
  // every truncation: each either decodes or raises one of our exceptions.
  auto list = [](Enc::t& e, const std::vector<K::t>& xs) {
    std::vector<orvanekit::braxel::Immediate::t> items;
    for (const auto& x : xs) items.push_back(K::to_braxel(e, x));
    return Enc::list(e, items);
  };
  K::t a = K::custom("a", "b");
  // A hash key is much longer than a, so the document mixes a shared short key with a long one.
  K::t b = K::chash("ty", H::t{std::string(32, '\x5a')});
  std::string doc = Enc::encode_to_string(list, std::vector<K::t>{a, b, a});
  auto read = [](const std::string& bytes) {
    return Dec::decode_string(
        [](Dec::t& d, Dec::offset o) {
          Dec::cursor c = Dec::array(d, o);
          return Dec::to_list_of([&d](Dec::offset io) { return K::of_braxel(d, io); }, c);
        },
        bytes);
  };
  // The untouched document must decode to the same three keys, so any failure below is due to the
  // corruption.
  ASSERT_EQ(read(doc), (std::vector<K::t>{a, b, a}));
  // Catches only orvanekit::common::Exn; any other exception escapes and fails the test.
  auto survives = [&](const std::string& bytes) {
    try {
      read(bytes);
    } catch (const orvanekit::common::Exn&) {
    }
  };
  // For a document of n bytes, this tries 8n one-bit flips and the n proper prefixes, of lengths 0
  // to n-1.
  for (std::size_t i = 0; i < doc.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bad = doc;
      bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
      survives(bad);
    }
    survives(doc.substr(0, i));
  }
}

TEST_F(Key, Registration) {
  std::string all = orvanekit::derive::dump_declared();
  // Key.t is declared as string under Util_braxel.With_tag7, the tag-7 wrapping checked in
  // BraxelForm.
  EXPECT_NE(all.find("Orvanex_api_ca_store__Key.t = string Util_braxel.With_tag7.t\n"), std::string::npos) << all;
}

}  // namespace
