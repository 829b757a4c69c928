// Typed readers, cursors and the entry point.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "kit/braxel/decode.hpp"
#include "tests/kit/braxel/decode_fixtures.hpp"

namespace {

using namespace decode_fixtures;

// Each header byte has its kind in the high nibble and a small number in the low one. In 2F 00,
// kind 2 escapes to a varint that adds 0, giving -(15 + 0) - 1 = -16. In 1F 9D 02, the varint is
// 0x1D + 2*128 = 285, and adding 15 gives 300.
TEST(DecodeReader, Scalars) {
  EXPECT_EQ(D::int64(*dec("2F 00"), 0), -16);
  EXPECT_EQ(D::int_truncate(*dec("1F 9D 02"), 0), 300);
  // Kind 3 with low nibble 0 holds a four-byte float and with 1 an eight-byte double, both
  // little-endian; 0x3FC00000 and 0x3FF8000000000000 both read as 1.5.
  EXPECT_EQ(D::float_(*dec("30 00 00 C0 3F"), 0), 1.5);
  EXPECT_EQ(D::float_(*dec("31 00 00 00 00 00 00 F8 3F"), 0), 1.5);
  EXPECT_TRUE(D::bool_(*dec("01"), 0));
  EXPECT_FALSE(D::bool_(*dec("00"), 0));
  EXPECT_NO_THROW(D::null(*dec("02"), 0));
  EXPECT_EQ(D::blob(*dec("53 01 02 03"), 0), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(D::blob_slice(*dec("53 01 02 03"), 0).len, 3);
  // The slice points into the decoder's own memory, one byte past the header, so reading the
  // string copies nothing.
  auto d = dec("42 68 69");
  auto s = D::string_slice(*d, 0);
  EXPECT_EQ(s.len, 2);
  EXPECT_EQ(s.data(), d->mem() + 1);
  EXPECT_EQ(D::string(*d, 0), "hi");
}

// Each case runs a reader on a value of another kind, and the message names the offset where the
// wrong header sits. In the last case, 31 filler bytes put the cstor0 header A0 at 31, printed in
// hex as 0x1f.
TEST(DecodeReader, WrongKindMessages) {
  struct Case {
    const char* hex;
    D::offset at;
    std::function<void(D::t&, D::offset)> reader;
    const char* msg;
  } cases[] = {
      {"30 00 00 C0 3F", 0, [](D::t& d, D::offset o) { D::int64(d, o); }, "Braxel: decode: expected integer at offset=0x0"},
      {"02", 0, [](D::t& d, D::offset o) { D::bool_(d, o); }, "Braxel: decode: expected bool at offset=0x0"},
      {"00", 0, [](D::t& d, D::offset o) { D::null(d, o); }, "Braxel: decode: expected null at offset=0x0"},
      {"62 10 10", 0, [](D::t& d, D::offset o) { D::cstor(d, o); }, "Braxel: decode: expected cstor at offset=0x0"},
      {"10", 0, [](D::t& d, D::offset o) { D::string(d, o); }, "Braxel: decode: expected string at offset=0x0"},
      {"42 68 69", 0, [](D::t& d, D::offset o) { D::blob(d, o); }, "Braxel: decode: expected blob at offset=0x0"},
      {"10", 0, [](D::t& d, D::offset o) { D::array(d, o); }, "Braxel: decode: expected array at offset=0x0"},
      {"60", 0, [](D::t& d, D::offset o) { D::dict(d, o); }, "Braxel: decode: expected dict at offset=0x0"},
      {"10", 0, [](D::t& d, D::offset o) { D::tag(d, o); }, "Braxel: decode: expected tag at offset=0x0"},
      {"10", 0, [](D::t& d, D::offset o) { D::ref_(d, o); }, "Braxel: decode: expected ref at offset=0x0"},
      // Readers never follow a ref.
      {"10 E0", 1, [](D::t& d, D::offset o) { D::int64(d, o); }, "Braxel: decode: expected integer at offset=0x1"},
      // The offset named is the one reached after the pointers.
      {"15 F0", 1, [](D::t& d, D::offset o) { D::float_(d, o); }, "Braxel: decode: expected float at offset=0x0"},
      {"10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 A0", 31,
       [](D::t& d, D::offset o) { D::int64(d, o); }, "Braxel: decode: expected integer at offset=0x1f"},
  };
  for (const auto& c : cases) {
    auto d = dec(c.hex);
    EXPECT_EQ(braxel_error([&] { c.reader(*d, c.at); }), c.msg) << c.hex;
  }
}

// F0 at offset 1 is a pointer with delta 0, so its target is 1 - 1 - 0 = 0, and int64 follows it
// to the 5 there. E0 is a ref with the same arithmetic, but ref_ returns the target offset instead
// of following it; read_ref then applies the reader at that typed offset.
TEST(DecodeReader, PointerFollowedByReaders) {
  auto d = dec("15 F0");
  EXPECT_EQ(D::int64(*d, 1), 5);
  auto r = dec("10 E0");
  EXPECT_EQ(D::ref_(*r, 1), 0);
  EXPECT_EQ(D::ref_for<int>(*r, 1).off, 0);
  EXPECT_EQ(D::read_ref(*r, D::int64, orvanekit::braxel::Types::offset_for<std::int64_t>{0}), 0);
}

// Cstor headers keep the index in the low nibble, with F escaping to a varint of index - 15 (CF 05
// gives 20). Kind B has one item right after the header. Kind C reads a varint count before its
// items, so C0 02 starts two items at 2 and CF 05 02 starts them at 3. A2 has no items.
TEST(DecodeReader, ConstructorsAndTags) {
  struct Case {
    const char* hex;
    D::cstor_index idx;
    std::int64_t items;
    D::offset first;
  } cases[] = {
      {"A2", 2, 0, 0},
      {"B1 17", 1, 1, 1},
      {"C0 02 01 02", 0, 2, 2},
      {"CF 05 02 11 12", 20, 2, 3},
  };
  for (const auto& c : cases) {
    auto d = dec(c.hex);
    auto [idx, cur] = D::cstor(*d, 0);
    EXPECT_EQ(idx, c.idx) << c.hex;
    EXPECT_EQ(cur.num_items, c.items) << c.hex;
    EXPECT_EQ(cur.off, c.first) << c.hex;
  }
  // to_list_of applies the reader at each item offset in turn, so 11 and 12 give 1 and 2.
  auto d = dec("CF 05 02 11 12");
  auto [idx, cur] = D::cstor(*d, 0);
  EXPECT_EQ(D::to_list_of([&](D::offset o) { return D::int64(*d, o); }, cur), (std::vector<std::int64_t>{1, 2}));
  auto c0 = dec("A2");
  // A cstor0 yields an empty cursor, so consuming it fails.
  D::cursor empty = D::cstor(*c0, 0).second;
  EXPECT_EQ(braxel_error([&] { D::consume(empty); }), "Braxel: cursor: no more elements");
  // The tag number 3 sits in the low nibble, and the tagged value follows at offset 1.
  auto t = dec("83 41 78");
  EXPECT_EQ(D::tag(*t, 0), (std::pair<std::int64_t, D::offset>{3, 1}));
}

TEST(DecodeReader, ArrayCursor) {
  auto d = dec("62 15 42 68 69 04");
  // The last byte is the trailer, and the top value sits at its position - 1 - trailer: here 5 - 1
  // - 4 = 0.
  EXPECT_EQ(D::get_entrypoint(*d), 0);
  auto c = D::array(*d, 0);
  EXPECT_EQ(D::Array_cursor::length(c), 2);
  EXPECT_EQ(D::Array_cursor::current(c), 1);
  // Cursors are plain values: to_list drains the copy while c keeps both items.
  auto copy = c;
  auto values = D::Array_cursor::to_list(copy);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(D::show(values[0]), "(Int 5L)");
  EXPECT_EQ(std::get<D::String>(values[1]).s.view(), "hi");
  EXPECT_EQ(copy.num_items, 0);
  EXPECT_EQ(c.num_items, 2);  // independent cursors

  // The reader fails at the second item, after the cursor moved past it.
  auto c2 = c;
  // int_truncate accepts the 5 but fails on the string "hi" at 2, and by then c2 has already moved
  // past it.
  EXPECT_EQ(braxel_error([&] { D::Array_cursor::to_list_of([&](D::offset o) { return D::int_truncate(*d, o); }, c2); }),
            "Braxel: decode: expected integer at offset=0x2");
  EXPECT_EQ(c2.num_items, 0);
  // to_iter_of applies the reader before it consumes.
  auto c3 = c;
  std::vector<std::int64_t> got;
  EXPECT_EQ(braxel_error([&] {
              D::Array_cursor::to_iter_of(c3, [&](D::offset o) { return D::int64(*d, o); },
                                          [&](std::int64_t v) { got.push_back(v); });
            }),
            "Braxel: decode: expected integer at offset=0x2");
  EXPECT_EQ(got, std::vector<std::int64_t>{5});
  // The failing item was never consumed, so c3 still sits on it at offset 2 with one item left.
  EXPECT_EQ(c3.num_items, 1);
  EXPECT_EQ(c3.off, 2);
}

// 63 holds three one-byte integers. A fourth step finds none left, and neither failing call moves
// the cursor.
TEST(DecodeReader, CursorExhaustion) {
  auto d = dec("63 10 11 12 04");
  auto c = D::array(*d, 0);
  for (int i = 0; i < 3; ++i) D::Array_cursor::get_value_and_consume(c);
  auto before = c;
  EXPECT_EQ(braxel_error([&] { D::Array_cursor::get_value_and_consume(c); }), "Braxel: cursor: no more elements");
  EXPECT_EQ(braxel_error([&] { D::Array_cursor::consume(c); }), "Braxel: cursor: no more elements");
  EXPECT_EQ(c.off, before.off);
  EXPECT_EQ(c.num_items, before.num_items);
  // A compound header where an item should be leaves the cursor unchanged.
  D::cursor bad{d.get(), 1, 0};
  EXPECT_EQ(braxel_error([&] { D::Array_cursor::consume(bad); }), "Braxel: decode.skip: cannot skip over array");
  EXPECT_EQ(bad.off, 0);
  EXPECT_EQ(bad.num_items, 1);
}

// A cursor steps over the items it can size from their first bytes (a
// header alone, or a header and a short varint) in place; anything else
// goes the general way.  Both must end alike for every header byte, with
// varints of every length up to past the inline limit, ended or cut short by
// the end of the data: the same place, the same work charged, the same error.
TEST(DecodeReader, ConsumeStepsAsTheGeneralWay) {
  // Counts the cases where the fast path sized the item at offset 0 itself.
  int inline_steps = 0;
  for (int b = 0; b < 256; ++b) {
    // more runs past short_varint_bytes, so varints longer than the inline path handles are tried
    // as well.
    for (int more = 0; more <= D::detail::short_varint_bytes + 2; ++more) {
      for (bool ended : {true, false}) {
        for (int after : {0, 3}) {
          std::string bytes(1, static_cast<char>(b));
          // Every continuation byte has its top bit set so the varint goes on, while the low bits
          // vary with i.
          for (int i = 0; i < more; ++i) bytes += static_cast<char>(0x80 | ((i * 37 + 5) & 0x7f));
          // 0x05 closes the varint. Without it, the first padding zero ends the varint, or with no
          // padding the data ends inside it.
          if (ended) bytes += '\x05';
          // Padding of 0 or 3 bytes lets some payloads fit and makes others run past the end.
          bytes.append(static_cast<std::size_t>(after), '\x00');
          // Separate decoders, so the work charged by each path is measured on its own.
          auto fast = D::make(orvanekit::bytes::Byte_slice::of_string(bytes));
          auto slow = D::make(orvanekit::bytes::Byte_slice::of_string(bytes));
          // With two items, one successful step leaves one item, so exhaustion never decides the
          // outcome.
          D::cursor cf{fast.get(), 2, 0};
          D::cursor cs{slow.get(), 2, 0};
          const std::string ef = braxel_error([&] { D::Array_cursor::consume(cf); });
          const std::string es = braxel_error([&] { D::detail::consume_slow(cs); });
          const std::string what = "header " + std::to_string(b) + ", " + std::to_string(more) + " continued bytes" +
                                   (ended ? ", ended" : "") + ", " + std::to_string(after) + " after";
          ASSERT_EQ(ef, es) << what;
          ASSERT_EQ(cf.off, cs.off) << what;
          ASSERT_EQ(cf.num_items, cs.num_items) << what;
          ASSERT_EQ(fast->work_left(), slow->work_left()) << what;
          // A nonzero size from short_item_size means the item at 0 was one the cursor steps
          // inline.
          if (D::detail::short_item_size(fast->mem(), fast->len()) != 0) ++inline_steps;
        }
      }
    }
  }
  // Headers alone and the numbered kinds' short varints were stepped inline.
  EXPECT_GT(inline_steps, 1000);
}

// Pairs are key then value: "a" at 1, 1 at 3, "b" at 4 and false at 6. current gives the pair's
// key and value offsets, and the trailer 06 at 7 gives top 7 - 1 - 6 = 0.
TEST(DecodeReader, DictCursor) {
  auto d = dec("72 41 61 11 41 62 00 06");
  auto c = D::dict(*d, 0);
  EXPECT_EQ(D::Dict_cursor::length(c), 2);
  EXPECT_EQ(D::Dict_cursor::current(c), (std::pair<D::offset, D::offset>{1, 3}));
  auto all = D::Dict_cursor::to_list(c);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(D::show(all[0].second), "(Int 1L)");
  EXPECT_EQ(D::show(all[1].second), "False");
  // to_list drained c, so it is opened again before each further use.
  c = D::dict(*d, 0);
  D::Dict_cursor::consume(c);
  EXPECT_EQ(D::Dict_cursor::current(c), (std::pair<D::offset, D::offset>{4, 6}));
  c = D::dict(*d, 0);
  // to_array_of passes both offsets; this reader uses only the key, and c is left empty
  // afterwards.
  auto keys = D::Dict_cursor::to_array_of([&](D::offset k, D::offset) { return D::string(*d, k); }, c);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(braxel_error([&] { D::Dict_cursor::get_key_value_and_consume(c); }), "Braxel: cursor: no more elements");
}

TEST(DecodeReader, ListOfNestedRecord) {
  // The array ["x"; [1; 2]] with the inner array written first.
  auto d = dec("62 11 12 62 41 78 F5 03");
  // The trailer 03 at 7 gives 7 - 1 - 3 = 3.
  D::offset top = D::get_entrypoint(*d);
  EXPECT_EQ(top, 3);
  auto c = D::array(*d, top);
  EXPECT_EQ(D::string(*d, D::Array_cursor::current(c)), "x");
  D::consume(c);
  // The second item is the pointer F5 at 6, with target 6 - 1 - 5 = 0, and list_of follows it to
  // the inner array.
  auto inner = D::list_of(D::int64, *d, D::Array_cursor::current(c));
  EXPECT_EQ(inner, (std::vector<std::int64_t>{1, 2}));
}

TEST(DecodeReader, EntryPointAndTrailer) {
  // In 15 00, the trailer 0 at 1 gives top 1 - 1 - 0 = 0. decode_string applies the reader at that
  // entry point of the given bytes.
  EXPECT_EQ(D::get_entrypoint(*dec("15 00")), 0);
  EXPECT_EQ(D::show(D::read_entrypoint(*dec("15 00"))), "(Int 5L)");
  EXPECT_EQ(D::decode_string(D::int64, unhex("15 00")), 5);
  // In B0 17 01, the trailer 1 at 2 gives top 0: a kind B cstor with index 0, printed as CstorN
  // with its one item at 1.
  EXPECT_EQ(D::show(D::read_entrypoint(*dec("B0 17 01"))), "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))");

  // A 247-byte blob in an array: the trailer is 250.
  std::string blob247 = "61 5F E8 01" + rep(" AB", 247) + " FA";
  auto d1 = dec(blob247);
  EXPECT_EQ(d1->len(), 252);
  EXPECT_EQ(D::get_entrypoint(*d1), 0);
  auto c1 = D::array(*d1, 0);
  EXPECT_EQ(D::blob(*d1, D::Array_cursor::current(c1)).size(), 247u);

  // A 248-byte blob: a pointer to the top, then the trailer 2.
  std::string blob248 = "61 5F E9 01" + rep(" AB", 248) + " FF EC 01 02";
  auto d2 = dec(blob248);
  EXPECT_EQ(d2->len(), 256);
  EXPECT_EQ(D::get_entrypoint(*d2), 252);
  EXPECT_EQ(D::deref_rec(*d2, 252), 0);
  auto c2 = D::array(*d2, D::get_entrypoint(*d2));
  EXPECT_EQ(D::blob(*d2, D::Array_cursor::current(c2)).size(), 248u);
  // The first callback runs once with the decoder; the reader then receives the top offset and
  // finds the array's single item.
  int seen = 0;
  EXPECT_EQ(D::decode_string([&](D::t&) { ++seen; },
                             [](D::t& d, D::offset o) { return D::array(d, o).num_items; }, unhex(blob248)),
            1);
  EXPECT_EQ(seen, 1);
}

// With no bytes there is no trailer to read: get_entrypoint and decode_string both fail with an
// assertion rather than a Braxel error.
TEST(DecodeReader, EmptyDataIsAnAssertion) {
  auto d = dec("");
  try {
    D::get_entrypoint(*d);
    FAIL();
  } catch (const orvanekit::common::Assert_failure& e) {
    EXPECT_EQ(e.to_string(), "File \"src/braxel/decode\", line 567, characters 2-8: Assertion failed");
  }
  EXPECT_THROW(D::decode_string(D::int64, ""), orvanekit::common::Assert_failure);
}

// The file holds a blob at 0 and a cstor at 4. The trailer 03 at 15 puts the top at 11: an array
// of "x" and a pointer to the array of 1 and 2 at 8.
TEST(DecodeReader, ChannelSourceAgreesWithSlices) {
  std::string path = ::testing::TempDir() + "braxel_channel_test.bin";
  std::string bytes = unhex("53 01 02 03 C0 02 01 02 62 11 12 62 41 78 F5 03");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  auto d = D::of_in_channel(D::open_in_file(path));
  EXPECT_EQ(d.len(), 16);
  D::offset top = D::get_entrypoint(d);
  EXPECT_EQ(top, 11);
  auto c = D::array(d, top);
  EXPECT_EQ(D::string(d, D::Array_cursor::current(c)), "x");
  D::consume(c);
  EXPECT_EQ(D::list_of(D::int64, d, D::Array_cursor::current(c)), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(D::blob(d, 0), std::string("\x01\x02\x03", 3));
  // C0 02 at 4 reads a count of 2, so the items begin at 6.
  auto [idx, args] = D::cstor(d, 4);
  EXPECT_EQ(args.num_items, 2);
  EXPECT_EQ(args.off, 6);
  // Reads at the length or beyond fail with Invalid_argument, and the message depends on the read:
  // a single byte gives "option is None", a varint "out of bound".
  EXPECT_EQ(invalid_arg([&] { d.st()->read_char(16); }), "option is None");
  EXPECT_EQ(invalid_arg([&] { d.st()->read_leb128(16); }), "out of bound");
  EXPECT_EQ(invalid_arg([&] { D::read(d, 40); }), "option is None");
  // A missing file fails when it is opened, with a system error.
  EXPECT_THROW(D::open_in_file(path + ".missing"), orvanekit::common::Sys_error);
  std::remove(path.c_str());
}

}  // namespace
