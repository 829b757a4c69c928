// Codecs of lazy values, string maps and vectors.
#include "kit/braxel/util_braxel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/common/containers.hpp"
#include "tests/kit/braxel/encode_test_support.hpp"

namespace {

using namespace encode_support;
namespace D = orvanekit::braxel::Decode;
namespace UB = orvanekit::Util_braxel;

// Element codecs for int64, used by the map, vector and lazy codecs below.
I::t write_int(E::t&, const std::int64_t& x) { return I::int_(x); }
std::int64_t read_int(D::t& d, D::offset o) { return D::int64(d, o); }

// Takes the bytes first and the reader second, passing them to decode_string in its own order.
template <class R>
auto decode(const std::string& bytes, const R& reader) {
  return D::decode_string(reader, bytes);
}

using SM = UB::Str_map::t<std::int64_t>;
using Bindings = std::vector<std::pair<std::string, std::int64_t>>;

// The codec's maps are the common library's string maps.
static_assert(std::is_same_v<SM, orvanekit::common::Str_map<std::int64_t>>);
// The map reader built by of_braxel yields exactly SM.
static_assert(std::is_same_v<decltype(UB::Str_map::of_braxel(read_int)(std::declval<D::t&>(), D::offset{})), SM>);

// The map is built with "b" first but encoded with "a" first; an empty map and a key starting with
// a non-ASCII byte check the ordering further.
TEST(UtilBraxelStrMap, WrittenInKeyOrder) {
  const auto m = SM::of_seq(Bindings{{"b", 2}, {"a", 1}});
  auto w = UB::Str_map::to_braxel(write_int);
  std::string out = E::encode_to_string(w, m);
  EXPECT_EQ(hex(out), "72 41 61 11 41 62 12 06");
  EXPECT_EQ(decode(out, UB::Str_map::of_braxel(read_int)), m);

  EXPECT_EQ(hex(E::encode_to_string(w, SM{})), "70 00");
  // Keys order byte-wise: a byte above 0x7f sorts after every ASCII byte.
  const auto m2 = SM::of_seq(Bindings{{"\xc3\xa9", 1}, {"z", 2}});
  EXPECT_EQ(hex(E::encode_to_string(w, m2)), "72 41 7a 12 42 c3 a9 11 07");
}

// dict_list writes the pairs as given, repeated key included; reading keeps 2, the value of the
// later "a". The three wrong inputs give errors naming the offset of the bad item: the whole
// value, a key, then a value.
TEST(UtilBraxelStrMap, ReadingKeepsTheLaterOfRepeatedKeys) {
  E::t e = E::create();
  I::t d = E::dict_list(e, {{I::string("a"), I::int_(1)}, {I::string("a"), I::int_(2)}, {I::string("c"), I::int_(3)}});
  std::string out = E::finalize_copy(e, d);
  auto m = decode(out, UB::Str_map::of_braxel(read_int));
  EXPECT_EQ(m, SM::of_seq(Bindings{{"a", 2}, {"c", 3}}));

  // Wrong kinds fail as the typed readers do.
  EXPECT_EQ(braxel_error([&] { decode(unhex("61 11 01"), UB::Str_map::of_braxel(read_int)); }),
            "Braxel: decode: expected dict at offset=0x0");
  EXPECT_EQ(braxel_error([&] { decode(unhex("71 11 11 02"), UB::Str_map::of_braxel(read_int)); }),
            "Braxel: decode: expected string at offset=0x1");
  EXPECT_EQ(braxel_error([&] { decode(unhex("71 41 61 00 03"), UB::Str_map::of_braxel(read_int)); }),
            "Braxel: decode: expected integer at offset=0x3");
}

// The printer lists bindings in key order joined by ", " and opens no box itself; an empty map
// prints nothing.
TEST(UtilBraxelStrMap, Printing) {
  auto p = UB::Str_map::pp([](orvanekit::pp::Formatter& f, const std::int64_t& x) { f.int_(x); });
  // Printed inside a box of the caller, as every printer is.
  orvanekit::pp::Formatter f;
  f.printf("@[%a@]", p, SM::of_seq(Bindings{{"b", 2}, {"a", 1}}));
  EXPECT_EQ(f.take_contents(), "\"a\" -> 1, \"b\" -> 2");
  f.printf("@[%a@]", p, SM{});
  EXPECT_EQ(f.take_contents(), "");
  // Long maps break at the hints.
  UB::Str_map::t<std::int64_t> big;
  // add returns a new map, so its result is assigned back; twelve keys of six letters each are
  // enough to overflow the line.
  for (int i = 0; i < 12; ++i) big = big.add(std::string(6, static_cast<char>('a' + i)), i);
  f.printf("@[<hv>%a@]", p, big);
  std::string text = f.take_contents();
  // Inside an hv box the break hints fall before "->" and after each comma.
  EXPECT_EQ(text.substr(0, 23), "\"aaaaaa\"\n-> 0,\n\"bbbbbb\"");
}

// Vectors keep index order (3, 1, 2) rather than being sorted; a dict given to the vector reader
// fails with "expected array".
TEST(UtilBraxelVec, ArrayInIndexOrder) {
  const std::vector<std::int64_t> v{3, 1, 2};
  std::string out = E::encode_to_string(UB::Vec::vec_to_braxel(write_int), v);
  EXPECT_EQ(hex(out), "63 13 11 12 03");
  EXPECT_EQ(decode(out, UB::Vec::vec_of_braxel(read_int)), v);
  EXPECT_EQ(hex(E::encode_to_string(UB::Vec::vec_to_braxel(write_int), std::vector<std::int64_t>{})), "60 00");
  EXPECT_EQ(braxel_error([&] { decode(unhex("72 00 00 00 00 04"), UB::Vec::vec_of_braxel(read_int)); }),
            "Braxel: decode: expected array at offset=0x0");
}

// Encoding forces the lazy value exactly once and memoizes it, and its bytes match the plain
// vector's, so no mark of laziness is written; decoding gives a lazy that is already a value.
TEST(UtilBraxelLazy, FormIsTheValuesOwn) {
  int computed = 0;
  auto l = UB::lazy<std::vector<std::int64_t>>::from_fun([&] {
    ++computed;
    return std::vector<std::int64_t>{4, 5};
  });
  EXPECT_FALSE(l.is_val());
  auto w = UB::Lazy::to_braxel(UB::Vec::vec_to_braxel(write_int));
  std::string out = E::encode_to_string(w, l);
  EXPECT_EQ(computed, 1);
  EXPECT_TRUE(l.is_val());
  EXPECT_EQ(out, E::encode_to_string(UB::Vec::vec_to_braxel(write_int), std::vector<std::int64_t>{4, 5}));
  E::encode_to_string(w, l);
  EXPECT_EQ(computed, 1);

  auto back = decode(out, UB::Lazy::of_braxel(UB::Vec::vec_of_braxel(read_int)));
  EXPECT_TRUE(back.is_val());
  EXPECT_EQ(back.force(), (std::vector<std::int64_t>{4, 5}));
}

}  // namespace
