// Corrupt and hostile data: every case ends in a clear error, never a crash,
// an out-of-bounds read, a huge allocation or a hang.
#include <gtest/gtest.h>

#include "kit/braxel/decode.hpp"
#include "kit/common/stack.hpp"
#include "tests/kit/braxel/decode_fixtures.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace decode_fixtures;
using orvanekit::common::Depth_guard;

// Reads the whole value tree at o, the way a generic reader would.
std::int64_t walk(D::t& d, D::offset o) {
  Depth_guard guard;
  D::value v = D::read(d, o);
  std::int64_t n = 1;
  auto items = [&](D::cursor c, int per) {
    while (c.num_items > 0) {
      if (per == 2) {
        auto [k, val] = D::Dict_cursor::current(c);
        n += walk(d, k) + walk(d, val);
        D::Dict_cursor::consume(c);
      } else {
        n += walk(d, c.off);
        D::Array_cursor::consume(c);
      }
    }
  };
  if (auto* a = std::get_if<D::Array>(&v)) items(a->c, 1);
  if (auto* a = std::get_if<D::Dict>(&v)) items(a->c, 2);
  if (auto* a = std::get_if<D::CstorN>(&v)) items(a->c, 1);
  if (auto* a = std::get_if<D::Tag>(&v)) n += walk(d, a->off);
  return n;
}

std::string any_error(const std::function<void()>& f) {
  return orvanex_test::failure_text<orvanekit::common::Exn>(f);
}

TEST(DecodeHostile, PayloadsRunningPastTheEnd) {
  struct Case {
    const char* hex;
    std::function<void(D::t&)> op;
    const char* msg;
  } cases[] = {
      {"10 10 10 45 68 69", [](D::t& d) { D::read(d, 3); },
       "Braxel: decode: string at offset=0x3 runs past the end of the data"},
      {"45 68 69", [](D::t& d) { D::string(d, 0); }, "Braxel: decode: string at offset=0x0 runs past the end of the data"},
      {"45 68 69", [](D::t& d) { D::string_slice(d, 0); },
       "Braxel: decode: string at offset=0x0 runs past the end of the data"},
      {"55 68 69", [](D::t& d) { D::blob(d, 0); }, "Braxel: decode: blob at offset=0x0 runs past the end of the data"},
      {"55 68 69", [](D::t& d) { D::skip_(d, 0); }, "Braxel: decode: blob at offset=0x0 runs past the end of the data"},
      // A length that wraps to a negative number.
      {"4F F0 FF FF FF FF FF FF FF FF 01", [](D::t& d) { D::string(d, 0); },
       "Braxel: decode: string at offset=0x0 runs past the end of the data"},
      {"4F F0 FF FF FF FF FF FF FF 7F", [](D::t& d) { D::read(d, 0); },
       "Braxel: decode: string at offset=0x0 runs past the end of the data"},
  };
  for (const auto& c : cases) {
    auto d = dec(c.hex);
    EXPECT_EQ(braxel_error([&] { c.op(*d); }), c.msg) << c.hex;
  }
}

TEST(DecodeHostile, CountsBeyondTheRemainingBytes) {
  struct Case {
    const char* hex;
    std::function<void(D::t&)> op;
    const char* msg;
  } cases[] = {
      {"63 10 10", [](D::t& d) { D::array(d, 0); },
       "Braxel: decode: array at offset=0x0 declares more items than bytes remain"},
      {"6F F0 FF FF FF FF FF FF FF 7F", [](D::t& d) { D::read(d, 0); },
       "Braxel: decode: array at offset=0x0 declares more items than bytes remain"},
      {"61", [](D::t& d) { D::list_of(D::int64, d, 0); },
       "Braxel: decode: array at offset=0x0 declares more items than bytes remain"},
      {"72 10 10 10", [](D::t& d) { D::dict(d, 0); },
       "Braxel: decode: dict at offset=0x0 declares more items than bytes remain"},
      {"C0 FF FF FF FF FF FF FF FF 7F 10", [](D::t& d) { D::cstor(d, 0); },
       "Braxel: decode: cstor at offset=0x0 declares more items than bytes remain"},
  };
  for (const auto& c : cases) {
    auto d = dec(c.hex);
    EXPECT_EQ(braxel_error([&] { c.op(*d); }), c.msg) << c.hex;
  }
  // The boundary: exactly as many one-byte items as bytes remain is fine.
  auto ok = dec("62 10 10");
  EXPECT_EQ(D::list_of(D::int64, *ok, 0).size(), 2u);
}

TEST(DecodeHostile, OffsetsOutsideTheBuffer) {
  struct Case {
    const char* hex;
    std::function<void(D::t&)> op;
    const char* msg;
  } cases[] = {
      // Pointers and refs whose target lies before the start.
      {"10 10 10 F3", [](D::t& d) { D::read(d, 3); }, "Bslice: out of bound access"},
      {"10 10 F5", [](D::t& d) { D::int64(d, 2); }, "Bslice: out of bound access"},
      {"10 10 F5", [](D::t& d) { D::deref_rec(d, 2); }, "Bslice: out of bound access"},
      {"10 10 E5", [](D::t& d) { D::ref_(d, 2); }, "Bslice: out of bound access"},
      {"10 10 E5", [](D::t& d) { D::read(d, 2); }, "Bslice: out of bound access"},
      // Top offsets before the start.
      {"00", [](D::t& d) { D::get_entrypoint(d); }, "Bslice: out of bound access"},
      {"10 05", [](D::t& d) { D::read_entrypoint(d); }, "Bslice: out of bound access"},
      {"10 FF", [](D::t& d) { D::get_entrypoint(d); }, "Bslice: out of bound access"},
      // Reads at or past the end.
      {"10", [](D::t& d) { D::read(d, 1); }, "Bslice: out of bound access"},
      {"10", [](D::t& d) { D::read(d, -1); }, "Bslice: out of bound access"},
      {"31 00 00", [](D::t& d) { D::float_(d, 0); }, "index out of bounds"},
      {"30 00 00 00", [](D::t& d) { D::read(d, 0); }, "index out of bounds"},
      // Header varints: running past the end, too long.
      {"1F 80", [](D::t& d) { D::int64(d, 0); }, "out of bound"},
      {"1F", [](D::t& d) { D::read(d, 0); }, "out of bound"},
      {"1F FF FF FF FF FF FF FF FF FF 02", [](D::t& d) { D::int64(d, 0); }, "leb128 varint is too long"},
      {"C0", [](D::t& d) { D::cstor(d, 0); }, "out of bound"},
  };
  for (const auto& c : cases) {
    auto d = dec(c.hex);
    EXPECT_EQ(invalid_arg([&] { c.op(*d); }), c.msg) << c.hex;
  }
}

TEST(DecodeHostile, WorkBudgetBoundary) {
  // Opening the array, then three (consume, read) steps: 7 units.
  for (std::int64_t budget : {7, 6}) {
    D::Options opts;
    opts.work_base = budget;
    opts.work_per_byte = 0;
    auto d = dec("63 10 11 12 04", opts);
    std::string err = braxel_error([&] { D::list_of(D::int64, *d, 0); });
    if (budget == 7)
      EXPECT_EQ(err, "<no error>");
    else
      EXPECT_EQ(err, "Braxel: decode: work budget exceeded (6 steps for 5 bytes of data)");
  }
}

TEST(DecodeHostile, LargeValidDataStaysWithinTheDefaultBudget) {
  // An array of 1,000,000 small integers, then a chain of 100,000 pointers to it.
  const int n = 1000000, hops = 100000;
  std::string bytes;
  bytes += static_cast<char>(0x6F);
  std::uint64_t u = n - 15;
  while (u >= 0x80) {
    bytes += static_cast<char>((u & 0x7F) | 0x80);
    u >>= 7;
  }
  bytes += static_cast<char>(u);
  for (int i = 0; i < n; ++i) bytes += static_cast<char>(0x10 + i % 15);
  // A pointer back to the array at 0, then pointers each to the one before.
  std::size_t first = bytes.size();
  bytes += static_cast<char>(0xFF);
  u = first - 1 - 15;
  while (u >= 0x80) {
    bytes += static_cast<char>((u & 0x7F) | 0x80);
    u >>= 7;
  }
  bytes += static_cast<char>(u);
  bytes += static_cast<char>(0xF0 | (bytes.size() - first - 1));
  for (int i = 1; i < hops; ++i) bytes += static_cast<char>(0xF0);
  bytes += static_cast<char>(0x00);
  auto d = D::make(orvanekit::bytes::Byte_slice::of_string(bytes));
  auto v = D::list_of(D::int64, *d, D::get_entrypoint(*d));
  ASSERT_EQ(v.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(v[16], 1);
  EXPECT_GT(d->work_left(), 0);
}

TEST(DecodeHostile, ExponentialSharingRunsOutOfBudget) {
  // Array k holds two pointers to array k-1: a naive walk visits 2^60 arrays.
  std::string hex = "61 10 62 F2 F3";
  D::offset top = 2;
  for (int k = 1; k < 60; ++k) {
    hex += " 62 F3 F4";
    top += 3;
  }
  auto d = dec(hex);
  std::string err = any_error([&] { walk(*d, top); });
  EXPECT_NE(err.find("work budget exceeded"), std::string::npos) << err;
}

TEST(DecodeHostile, StringBytesCountAgainstTheBudget) {
  // A string of 1600 bytes: its header (kind 4, length past the inline range
  // as a varint of length - 15), then the bytes.  Each read of it costs one
  // unit plus one per 16 bytes, so that a long string behind many pointers
  // cannot be copied for free.
  std::string bytes = "\x4F";
  for (unsigned u = 1600 - 15;; u >>= 7) {
    if (u < 0x80) {
      bytes += static_cast<char>(u);
      break;
    }
    bytes += static_cast<char>((u & 0x7F) | 0x80);
  }
  bytes += std::string(1600, 'x');
  auto d = D::make(orvanekit::bytes::Byte_slice::of_string(bytes));
  const std::int64_t before = d->work_left();
  EXPECT_EQ(D::string(*d, 0).size(), 1600u);
  EXPECT_EQ(before - d->work_left(), 101);
  EXPECT_EQ(D::string_slice(*d, 0).len, 1600);
  EXPECT_EQ(before - d->work_left(), 202);
}

TEST(DecodeHostile, CycleBackToOwnStartIsCaught) {
  // The array's only item points back to the array itself.
  auto d = dec("61 F0 01");
  {
    orvanekit::common::Scoped_depth_limit limit(500);
    EXPECT_EQ(any_error([&] { walk(*d, 0); }), "Stack overflow");
  }
  // Through a caching reader the value is found again while it is being
  // read: the cycle fails at once, and the claimed entry is given back.
  struct Rec {
    static std::int64_t read(D::t& dd, D::offset o) {
      static auto key = D::create_cache_key<std::int64_t>();
      return D::cached_read(dd, key, o, [](D::t& d2, D::offset o2) {
        auto c = D::array(d2, o2);
        std::int64_t n = 0;
        while (c.num_items > 0) {
          n += Rec::read(d2, c.off);
          D::consume(c);
        }
        return n;
      });
    }
  };
  EXPECT_EQ(any_error([&] { Rec::read(*d, 0); }),
            "Orvanekit_braxel__Types.Error(\"Braxel: decode: the value at offset=0x0 contains itself\")");
  EXPECT_TRUE(d->cache.empty());
}

TEST(DecodeHostile, BitFlipSweep) {
  // A buffer with every kind of value; each single-bit change must decode or fail cleanly.
  std::string base = unhex(
      "62 11 12 "                                    // 0: [1; 2]
      "72 41 61 11 41 62 00 "                        // 3: {"a": 1, "b": false}
      "83 41 78 "                                    // 10: tag 3 "x"
      "C0 03 FB F5 31 00 00 00 00 00 00 F8 3F "      // 13: cstor 0 (ptr 3, ptr 10, 1.5)
      "B1 ED "                                       // 26: cstor 1 (ref 13)
      "66 F2 FF 01 FF 10 A2 53 01 02 03 2F 00 "      // 28: array of 6
      "0C");                                         // trailer: top at 28
  {
    auto d = D::make(orvanekit::bytes::Byte_slice::of_string(base));
    EXPECT_EQ(D::get_entrypoint(*d), 28);
    EXPECT_GT(walk(*d, D::deref_rec(*d, D::get_entrypoint(*d))), 10);
  }
  int failures = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bytes = base;
      bytes[i] = static_cast<char>(bytes[i] ^ (1 << bit));
      auto d = D::make(orvanekit::bytes::Byte_slice::of_string(bytes));
      std::string err = any_error([&] {
        orvanekit::common::Scoped_depth_limit limit(200);
        walk(*d, D::deref_rec(*d, D::get_entrypoint(*d)));
      });
      if (err != "<no error>") ++failures;
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
