// Compound writers, the entry-point trailer and whole-buffer encoding.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "kit/braxel/encode.hpp"
#include "tests/kit/braxel/encode_test_support.hpp"

namespace {

using namespace encode_support;

std::string slice_hex(const orvanekit::braxel::Types::slice& s) { return hex(std::string(s.view())); }

TEST(EncodeCompounds, ArrayThenTrailer) {
  E::t e = E::create();
  I::t p = E::array(e, {I::int_(5), I::string("hi")});
  ASSERT_TRUE(std::holds_alternative<I::Pointer>(p));
  EXPECT_EQ(std::get<I::Pointer>(p).off, 0);
  EXPECT_EQ(hex(held(e)), "62 15 42 68 69");
  EXPECT_EQ(slice_hex(E::finalize(e, p)), "62 15 42 68 69 04");

  auto w = [](E::t& en, int) { return E::array(en, {I::int_(5), I::string("hi")}); };
  EXPECT_EQ(hex(E::encode_to_string(w, 0)), "62 15 42 68 69 04");
}

TEST(EncodeCompounds, ChildrenComeFirst) {
  // A record ("x", [1; 2]): the list is written before the record's array.
  E::t e = E::create();
  I::t inner = E::list(e, {I::int_(1), I::int_(2)});
  EXPECT_EQ(hex(held(e)), "62 11 12");
  EXPECT_EQ(std::get<I::Pointer>(inner).off, 0);
  I::t outer = E::array(e, {I::string("x"), inner});
  EXPECT_EQ(std::get<I::Pointer>(outer).off, 3);
  EXPECT_EQ(hex(E::finalize_copy(e, outer)), "62 11 12 62 41 78 f5 03");
}

TEST(EncodeCompounds, Constructors) {
  struct Case {
    std::int64_t idx;
    std::vector<I::t> args;
    std::string want;
  };
  const std::vector<Case> cases = {
      {1, {I::int_(7)}, "b1 17"},
      {0, {I::bool_(true), I::null}, "c0 02 01 02"},
      {20, {I::int_(1), I::int_(2)}, "cf 05 02 11 12"},
      {14, {I::int_(1)}, "be 11"},
      {15, {I::int_(1)}, "bf 00 11"},
  };
  for (const auto& c : cases) {
    E::t e = E::create();
    I::t r = E::cstor(e, c.idx, c.args);
    EXPECT_TRUE(I::equal(r, I::pointer(0)));
    EXPECT_EQ(hex(held(e)), c.want) << c.idx;
  }
  E::t e = E::create();
  I::t r = E::cstor(e, 2, {});
  EXPECT_TRUE(I::equal(r, I::cstor0(2)));
  EXPECT_EQ(E::internal_size(e), 0);

  // The argument count is a plain varint, not offset by 15.
  std::vector<I::t> many(200, I::int_(0));
  E::cstor(e, 3, many);
  EXPECT_EQ(hex(held(e).substr(0, 4)), "c3 c8 01 10");
  EXPECT_EQ(E::internal_size(e), 3 + 200);
}

TEST(EncodeCompounds, DictsAndTags) {
  E::t e = E::create();
  I::t d = E::dict_list(e, {{I::string("a"), I::int_(1)}, {I::string("b"), I::bool_(false)}});
  EXPECT_EQ(hex(held(e)), "72 41 61 11 41 62 00");
  EXPECT_EQ(hex(E::finalize_copy(e, d)), "72 41 61 11 41 62 00 06");

  E::t t = E::create();
  I::t tg = E::tag(t, 3, I::string("x"));
  EXPECT_EQ(hex(E::finalize_copy(t, tg)), "83 41 78 02");

  E::t z = E::create();
  EXPECT_TRUE(asserts([&] { E::tag(z, -1, I::null); }));
  E::dict_list(z, std::span<const E::pair>{});
  E::array(z, std::span<const I::t>{});
  EXPECT_EQ(hex(held(z)), "70 60");
}

TEST(EncodeCompounds, BuildersWriteItemsBeforeTheHeader) {
  // Every element writes a compound of its own; the parent comes last.
  auto boxed = [](E::t& e, int x) { return E::array(e, {I::int_(x)}); };

  E::t a = E::create();
  E::array_init(a, 2, [&](std::int64_t i) { return boxed(a, static_cast<int>(i) + 1); });
  EXPECT_EQ(hex(held(a)), "61 11 61 12 62 f4 f3");

  E::t b = E::create();
  E::list_of(boxed, b, std::list<int>{1, 2});
  EXPECT_EQ(hex(held(b)), hex(held(a)));

  E::t c = E::create();
  E::array_iter(c, [&](auto&& k) {
    k(boxed(c, 1));
    k(boxed(c, 2));
  });
  EXPECT_EQ(hex(held(c)), hex(held(a)));

  E::t d = E::create();
  E::dict(d, 2, [&](std::int64_t i) { return E::pair{I::int_(i), boxed(d, 5)}; });
  EXPECT_EQ(hex(held(d)), "61 15 61 15 72 10 f5 11 f5");

  E::t f = E::create();
  E::dict_iter(f, [&](auto&& k) {
    k(E::pair{I::int_(0), boxed(f, 5)});
    k(E::pair{I::int_(1), boxed(f, 5)});
  });
  EXPECT_EQ(hex(held(f)), hex(held(d)));
}

TEST(EncodeCompounds, LongCountsUseAVarint) {
  E::t e = E::create();
  std::vector<I::t> items(300, I::null);
  E::array(e, items);
  EXPECT_EQ(hex(held(e).substr(0, 3)), "6f 9d 02");
  EXPECT_EQ(E::internal_size(e), 3 + 300);
}

TEST(EncodeCompounds, FailingItemLeavesTheBufferUnchanged) {
  E::t e = E::create();
  E::write_int64(e, 1);
  // An item pointing at itself or later is misuse.
  EXPECT_TRUE(asserts([&] { E::array(e, {I::int_(2), I::pointer(3)}); }));
  EXPECT_TRUE(asserts([&] { E::cstor(e, 4, {I::int_(2), I::ref_(9)}); }));
  EXPECT_TRUE(asserts([&] { E::dict_list(e, {{I::int_(2), I::pointer(50)}}); }));
  EXPECT_EQ(hex(held(e)), "11");
  // An item may point at its own compound's header: it comes before the item.
  E::array(e, {I::pointer(1)});
  EXPECT_EQ(hex(held(e)), "11 61 f0");
}

TEST(EncodeTrailer, TopImmediateAndTopPointer) {
  E::t e = E::create();
  EXPECT_EQ(slice_hex(E::finalize(e, I::int_(5))), "15 00");

  E::t s = E::create();
  EXPECT_EQ(hex(E::finalize_copy(s, I::string("top"))), "43 74 6f 70 03");

  // The top pointer must name a value already in the buffer.
  E::t empty = E::create();
  EXPECT_TRUE(asserts([&] { E::finalize(empty, I::pointer(0)); }));
  E::t one = E::create();
  E::write_int64(one, 1);
  EXPECT_TRUE(asserts([&] { E::finalize(one, I::pointer(1)); }));
  EXPECT_EQ(hex(E::finalize_copy(one, I::pointer(0))), "11 00");
}

TEST(EncodeTrailer, DistanceLimit) {
  // 247 bytes of blob: d = 250 fits in the trailer.
  E::t a = E::create();
  I::t p = E::array(a, {I::blob(std::string(247, '\xab'))});
  std::string out = E::finalize_copy(a, p);
  EXPECT_EQ(out.size(), 252u);
  EXPECT_EQ(hex(out.substr(0, 4)), "61 5f e8 01");
  EXPECT_EQ(static_cast<unsigned char>(out.back()), 0xFA);

  // 248 bytes: d would be 251, so a pointer to the top comes first.
  E::t b = E::create();
  p = E::array(b, {I::blob(std::string(248, '\xcd'))});
  out = E::finalize_copy(b, p);
  EXPECT_EQ(out.size(), 256u);
  EXPECT_EQ(hex(out.substr(0, 4)), "61 5f e9 01");
  EXPECT_EQ(hex(out.substr(252)), "ff ec 01 02");

  // A top far behind a long tail: the pointer alone is enough.
  E::t c = E::create();
  E::write_int64(c, 9);
  for (int i = 0; i < 100000; ++i) E::write_null(c);
  out = E::finalize_copy(c, I::pointer(0));
  EXPECT_EQ(out.size(), 100001u + 4 + 1);
  EXPECT_EQ(hex(out.substr(100001)), "ff 91 8d 06 03");
}

TEST(EncodeTrailer, FinalizeAfterAFlush) {
  E::t e = E::create();
  I::t first = E::array(e, {I::int_(1)});
  struct Sink {
    std::string got;
    void output(const orvanekit::bytes::Bytes& b, std::int64_t s, std::int64_t n) {
      got.append(b.view().substr(static_cast<std::size_t>(s), static_cast<std::size_t>(n)));
    }
  } sink;
  E::write_internal_data(e, sink);
  I::t top = E::array(e, {first, I::int_(2)});
  // Only the bytes since the flush come back; the offsets count the flushed ones.
  std::string tail = E::finalize_copy(e, top);
  EXPECT_EQ(hex(tail), "62 f2 12 02");
  EXPECT_EQ(hex(sink.got + tail), "61 11 62 f2 12 02");
}

TEST(EncodeToString, OptionsAndReuse) {
  auto five = [](E::t&, int) { return I::int_(5); };
  auto arr = [](E::t& e, int x) { return E::array(e, {I::int_(x)}); };
  EXPECT_EQ(hex(E::encode_to_string(five, 0, {.finalize = false})), "15");
  EXPECT_EQ(hex(E::encode_to_string(arr, 3, {.finalize = false})), "61 13");
  EXPECT_EQ(hex(E::encode_to_string(arr, 3)), "61 13 01");

  // A given encoder is reset first, so it can serve many calls.
  E::t e = E::create(0);
  E::write_int64(e, 77);
  EXPECT_EQ(hex(E::encode_to_string(arr, 4, {.encoder = &e})), "61 14 01");
  EXPECT_EQ(hex(E::encode_to_string(arr, 5, {.encoder = &e})), "61 15 01");
}

}  // namespace
