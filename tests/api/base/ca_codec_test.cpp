/*
 * Tests Ca_codec's wrapper around a kit codec. Without state it encodes exactly as the underlying
 * writer does and decodes the same way whatever argument is passed. With state, each decode first
 * calls with_state to turn the argument into state, then add_to_dec to attach that state to the
 * decoder, and only then runs the codec's reader. Counters confirm one call of each hook per
 * decode, and a failing with_state stops the decode before add_to_dec runs.
 */
#include "api/base/ca_codec.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/braxel/encode_immediate.hpp"
#include "kit/common/exn.hpp"

namespace {

namespace C = orvanex::api::Ca_codec;
namespace Enc = orvanekit::braxel::Encode;
namespace Dec = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;

orvanekit::Codec::t<std::int64_t> int_kit_codec() {
  return orvanekit::Codec::make<std::int64_t>(
      "int", [](Enc::t&, const std::int64_t& n) { return Imm::int_(n); },
      [](Dec::t& d, Dec::offset o) { return Dec::int_truncate(d, o); });
}

TEST(Ca_codec, StatelessCodecs) {
  auto c = C::of_codec<std::int64_t, std::string>(int_kit_codec());
  EXPECT_EQ(C::name(c), "int");
  for (std::int64_t v : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1} << 40}) {
    std::string bytes = C::encode_to_string(c, v);
    EXPECT_EQ(bytes, Enc::encode_to_string(int_kit_codec().enc, v));
    EXPECT_EQ(C::encode_to_string(c, v), bytes);  // same value, same bytes
    // A stateless codec ignores the decode argument, so any text, even an empty one, yields the
    // same value.
    EXPECT_EQ(C::decode_string(c, "any argument", bytes), v);
    EXPECT_EQ(C::decode_string(c, "", bytes), v);
  }
  // The reader's failures reach the caller.
  std::string text = Enc::encode_to_string([](Enc::t&, const std::string& s) { return Imm::string(s); },
                                           std::string("no integer"));
  // A string where an integer belongs makes the reader throw Braxel_error, which passes through
  // decode_string unchanged.
  EXPECT_THROW(C::decode_string(c, "", text), orvanekit::common::Braxel_error);
}

TEST(Ca_codec, StateIsAttachedToEveryDecoder) {
  static const auto key = Dec::hmap_key<std::string>::create();
  int attached = 0;
  int obtained = 0;
  C::t<std::string, std::string, int> c;
  c.codec = orvanekit::Codec::make<std::string>(
      "tagged", [](Enc::t&, const std::string& s) { return Imm::string(s); },
      [](Dec::t& d, Dec::offset o) {
        std::optional<std::string> st = Dec::hmap_get(d, key);
        return (st ? *st : std::string("<none>")) + ":" + Dec::string(d, o);
      });
  c.add_to_dec = [&attached](Dec::t& d, const std::string& st) {
    ++attached;
    Dec::hmap_set(d, key, st);
  };
  c.with_state = [&obtained](const int& arg, const C::t<std::string, std::string, int>::cont& k) {
    ++obtained;
    return k("state" + std::to_string(arg));
  };
  std::string a = C::encode_to_string(c, std::string("a"));
  std::string b = C::encode_to_string(c, std::string("b"));
  EXPECT_EQ(C::decode_string(c, 7, a), "state7:a");
  EXPECT_EQ(C::decode_string(c, 7, b), "state7:b");
  // Two decodes gave two calls of each hook, so state is built and attached again for each decode
  // rather than kept between calls.
  EXPECT_EQ(attached, 2);
  EXPECT_EQ(obtained, 2);
  // A hook's failure reaches the caller; nothing is decoded.
  c.with_state = [](const int&, const C::t<std::string, std::string, int>::cont&) -> std::string {
    orvanekit::common::fail("no state");
  };
  EXPECT_THROW(C::decode_string(c, 1, a), orvanekit::common::Failure);
  EXPECT_EQ(attached, 2);
}

}  // namespace
