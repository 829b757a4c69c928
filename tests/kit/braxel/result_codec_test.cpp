// The result type's braxel codec and companions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/result.hpp"
#include "tests/kit/braxel/encode_test_support.hpp"

namespace {

using namespace encode_support;
namespace U = orvanekit::braxel::Util;
namespace D = orvanekit::braxel::Decode;
namespace pp = orvanekit::pp;

using res = U::result<std::int64_t, std::string>;

// These adapters have the shapes that to_braxel, of_braxel and show take for each side of the
// result.
I::t write_int(E::t&, const std::int64_t& x) { return I::int_(x); }
I::t write_str(E::t&, const std::string& s) { return I::string(s); }
std::int64_t read_int(D::t& d, D::offset o) { return D::int64(d, o); }
std::string read_str(D::t& d, D::offset o) { return D::string(d, o); }
void pp_int(pp::Formatter& f, const std::int64_t& x) { f.int_(x); }
void pp_str(pp::Formatter& f, const std::string& s) { f.printf("%S", s); }

// Whole-buffer encoding with the default options, so the output ends in the trailer byte.
std::string encode(const res& r) {
  return E::encode_to_string([](E::t& e, const res& x) { return U::to_braxel(write_int, write_str, e, x); }, r);
}

// Reads a result at the given offset rather than at the entry point, so hand-made buffers without
// a trailer can be used.
res decode_at(const std::string& bytes, D::offset o) {
  auto d = D::make(orvanekit::bytes::Byte_slice::of_string(bytes));
  return U::of_braxel(read_int, read_str, *d, o);
}

TEST(ResultCodec, Writing) {
  // Ok is constructor 0 and Error constructor 1, each with one argument: b0 or b1, then the
  // argument. The trailer is the distance back to the top at offset 0: 2 - 0 - 1 = 1 and 3 - 0 - 1
  // = 2.
  EXPECT_EQ(hex(encode(U::ok<std::int64_t, std::string>(7))), "b0 17 01");
  EXPECT_EQ(hex(encode(U::error<std::int64_t, std::string>("e"))), "b1 41 65 02");

  // A compound success value is written first and pointed to.
  U::result<std::vector<std::int64_t>, std::string> r = U::Ok<std::vector<std::int64_t>>{{1}};
  E::t e = E::create();
  I::t top = U::to_braxel([](E::t& en, const std::vector<std::int64_t>& v) { return E::list_of(write_int, en, v); },
                          write_str, e, r);
  // The list [1] is written first at offset 0 as "61 11". The constructor follows at 2 as "b0 f2",
  // whose pointer at offset 3 has delta 3 - 0 - 1 = 2 back to the list. The top is a pointer to 2.
  EXPECT_TRUE(I::equal(top, I::pointer(2)));
  EXPECT_EQ(hex(held(e)), "61 11 b0 f2");
}

TEST(ResultCodec, Reading) {
  // The one-argument short form b0 and the long form c0 with count 01 both read as Ok.
  EXPECT_TRUE(U::equal(std::equal_to<>{}, std::equal_to<>{}, decode_at(unhex("b0 17"), 0), res{U::Ok<std::int64_t>{7}}));
  // A several-argument constructor with a count of one reads the same.
  EXPECT_TRUE(U::equal(std::equal_to<>{}, std::equal_to<>{}, decode_at(unhex("c0 01 17"), 0),
                       res{U::Ok<std::int64_t>{7}}));
  EXPECT_TRUE(U::equal(std::equal_to<>{}, std::equal_to<>{}, decode_at(unhex("b1 41 65"), 0),
                       res{U::Error<std::string>{"e"}}));
  // Pointers are followed to the result, and from the argument by its reader.
  EXPECT_TRUE(U::equal(std::equal_to<>{}, std::equal_to<>{}, decode_at(unhex("41 65 b1 f2 f1"), 4),
                       res{U::Error<std::string>{"e"}}));

  // These cover a wrong constructor index, argument-less constructors, a wrong argument count, an
  // array, an integer and a dict; all fail with the same message.
  for (const char* bad : {"b2 17", "a0", "a1", "c0 02 17 17", "c1 00", "62 11 12", "17", "71 10 10"})
    EXPECT_EQ(braxel_error([&] { decode_at(unhex(bad), 0); }), "expected result") << bad;

  // The argument must suit its reader.
  EXPECT_EQ(braxel_error([&] { decode_at(unhex("b0 41 65"), 0); }), "Braxel: decode: expected integer at offset=0x1");

  // The reader form composes like any other reader.
  auto r = U::of_braxel(read_int, read_str);
  auto d = D::make(orvanekit::bytes::Byte_slice::of_string(unhex("b0 17 01")));
  res got = r(*d, D::deref_rec(*d, D::get_entrypoint(*d)));
  EXPECT_EQ(std::get<0>(got).value, 7);
}

TEST(ResultCodec, Companions) {
  const res ok5{U::Ok<std::int64_t>{5}};
  const res err{U::Error<std::string>{"bad"}};
  EXPECT_EQ(U::show(pp_int, pp_str, ok5), "(Ok 5)");
  EXPECT_EQ(U::show(pp_int, pp_str, err), "(Error \"bad\")");

  const auto eq = std::equal_to<>{};
  // Even with comparers that accept anything, Ok against Error is unequal, so the cases are
  // compared before the comparers are used.
  const auto always = [](const auto&, const auto&) { return true; };
  const res ok1{U::Ok<std::int64_t>{1}};
  const res err1{U::Error<std::string>{"1"}};
  const res ok6{U::Ok<std::int64_t>{6}};
  EXPECT_FALSE(U::equal(always, always, ok1, err1));
  EXPECT_TRUE(U::equal(eq, eq, ok5, ok5));
  EXPECT_FALSE(U::equal(eq, eq, ok5, ok6));

  // map applies the function of the held case only: the Error "bad" becomes its size 3 and stays
  // an Error.
  auto m = U::map([](std::int64_t x) { return x * 2; }, [](const std::string& s) { return s.size(); }, err);
  ASSERT_EQ(m.index(), 1u);
  EXPECT_EQ(std::get<1>(m).value, 3u);
  auto m2 = U::map([](std::int64_t x) { return std::to_string(x); }, [](const std::string& s) { return s; }, ok5);
  EXPECT_EQ(std::get<0>(m2).value, "5");

  std::string seen;
  // iter and iter_result call only the function of the held case, so "?" never appears.
  U::iter([&](std::int64_t x) { seen += "ok" + std::to_string(x); }, [&](const std::string& s) { seen += s; }, ok5);
  U::iter_result([&](std::int64_t) { seen += "?"; }, [&](const std::string& s) { seen += s; }, err);
  EXPECT_EQ(seen, "ok5bad");
}

}  // namespace
