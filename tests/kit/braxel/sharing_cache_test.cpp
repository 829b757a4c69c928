// The sharing cache: each distinct value written once per encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/braxel/sharing.hpp"
#include "tests/kit/braxel/encode_test_support.hpp"

namespace {

using namespace encode_support;

// A record of one integer field, written as a one-item array.
struct Rec {
  std::int64_t x;
  bool operator==(const Rec&) const = default;
};
struct Rec_eq_hash {
  static bool equal(const Rec& a, const Rec& b) { return a.x == b.x; }
  static std::size_t hash(const Rec& r) { return std::hash<std::int64_t>{}(r.x); }
};

struct Counting_writer {
  int* calls;
  I::t operator()(E::t& e, const Rec& r) const {
    ++*calls;
    return E::array(e, {I::int_(r.x)});
  }
};

// Equal records share one written item: the second call finds Rec{1} in this encoder's table,
// returns the stored item and never calls the writer, so calls stays at 1.
TEST(SharingCache, RepeatedRecordIsPointedTo) {
  int calls = 0;
  E::writer<Rec> w = E::with_cache(E::create_cache_key<Rec, Rec_eq_hash>(), Counting_writer{&calls});
  E::t e = E::create();
  I::t a = w(e, Rec{1});
  I::t b = w(e, Rec{1});
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(I::equal(a, b));
  EXPECT_EQ(hex(E::finalize_copy(e, E::list(e, {a, b}))), "61 11 62 f2 f3 02");

  // A different value is written again.
  E::t e2 = E::create();
  w(e2, Rec{1});
  w(e2, Rec{2});
  // The table belongs to the encoder, so on the fresh e2 Rec{1} is a miss again; with Rec{2} also
  // a miss, calls goes 1 → 2 → 3.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(hex(held(e2)), "61 11 61 12");
}

// With the default options a 21-character string is stored once and both calls return pointer(0),
// its start in the data, while a 20-character string is returned inline as I::String each time.
TEST(SharingCache, LongStringsAreWrittenOnce) {
  E::writer<std::string> w = E::with_cache(E::create_cache_key<std::string>(),
                                           [](E::t&, const std::string& s) { return I::string(s); });
  {
    E::t e = E::create();
    const std::string s(21, 's');
    I::t a = w(e, s);
    I::t b = w(e, s);
    EXPECT_TRUE(I::equal(a, I::pointer(0)));
    EXPECT_TRUE(I::equal(b, I::pointer(0)));
    std::string out = E::finalize_copy(e, E::list(e, {a, b}));
    EXPECT_EQ(out.size(), 29u);
    EXPECT_EQ(hex(out.substr(0, 2)), "4f 06");
    EXPECT_EQ(hex(out.substr(23)), "62 ff 08 ff 0a 04");
  }
  {
    // Up to the limit a string stays in place and is repeated.
    E::t e = E::create();
    const std::string s(20, 's');
    I::t a = w(e, s);
    I::t b = w(e, s);
    EXPECT_TRUE(std::holds_alternative<I::String>(a));
    // internal_size 0 shows the string under the limit was never written into the encoder's data
    // by the cache.
    EXPECT_EQ(E::internal_size(e), 0);
    std::string out = E::finalize_copy(e, E::list(e, {a, b}));
    EXPECT_EQ(out.size(), 46u);
    EXPECT_EQ(hex(out.substr(0, 3)), "62 4f 05");
    EXPECT_EQ(static_cast<unsigned char>(out.back()), 0x2C);
  }
}

// The size limit also holds for blobs and is inclusive: with max_string_size 2, "ab" (size 2)
// stays an inline blob, while "abc" (size 3) is stored once and both of its calls return
// pointer(0).
TEST(SharingCache, LimitAppliesToBlobsAndCanBeChanged) {
  E::Cache_options<std::string> opts;
  opts.max_string_size = 2;
  E::writer<std::string> w = E::with_cache(
      E::create_cache_key<std::string>(), [](E::t&, const std::string& s) { return I::blob(s); }, opts);
  E::t e = E::create();
  I::t small = w(e, "ab");
  I::t big = w(e, "abc");
  I::t again = w(e, "abc");
  EXPECT_TRUE(std::holds_alternative<I::Blob>(small));
  EXPECT_TRUE(I::equal(big, I::pointer(0)));
  EXPECT_TRUE(I::equal(again, I::pointer(0)));
  EXPECT_EQ(hex(held(e)), "53 61 62 63");
}

// Values for which skip returns true are neither looked up nor stored: the two -1 writes cost two
// calls, the two 3 writes cost one, giving 3 calls and a single table entry.
TEST(SharingCache, SkippedValuesBypassTheTable) {
  int calls = 0;
  E::Cache_options<Rec> opts;
  opts.skip = [](const Rec& r) { return r.x < 0; };
  E::writer<Rec> w = E::with_cache(E::create_cache_key<Rec, Rec_eq_hash>(), Counting_writer{&calls}, opts);
  E::t e = E::create();
  w(e, Rec{-1});
  w(e, Rec{-1});
  w(e, Rec{3});
  w(e, Rec{3});
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(e.cache.size(), 1u);
  EXPECT_EQ(hex(held(e)), "61 20 61 20 61 13");
}

// Two keys made from the same types still get separate tables, so w2 does not see w1's entry for
// Rec{7}; it writes its own copy, which it then reuses.
TEST(SharingCache, KeysKeepWritersApart) {
  int calls1 = 0, calls2 = 0;
  E::writer<Rec> w1 = E::with_cache(E::create_cache_key<Rec, Rec_eq_hash>(), Counting_writer{&calls1});
  E::writer<Rec> w2 = E::with_cache(E::create_cache_key<Rec, Rec_eq_hash>(), Counting_writer{&calls2});
  E::t e = E::create();
  I::t a = w1(e, Rec{7});
  I::t b = w2(e, Rec{7});
  EXPECT_EQ(calls1, 1);
  EXPECT_EQ(calls2, 1);
  EXPECT_FALSE(I::equal(a, b));
  EXPECT_TRUE(I::equal(w2(e, Rec{7}), b));

  // Identities are unique, also when keys are made on several threads.
  std::vector<std::int64_t> ids(400);
  std::vector<std::thread> threads;
  // Each of four threads fills its own slice t*100 + i of ids, so the threads never write the same
  // element; the set has 400 members only if no id repeats.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < 100; ++i) ids[static_cast<std::size_t>(t * 100 + i)] = E::create_cache_key<int>().id;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size());
}

// Both reset and clear empty the sharing table, so Rec{1} is written anew after each: calls goes
// 1, 2, 3; held(e) after reset shows only the second write.
TEST(SharingCache, ClearAndResetForget) {
  int calls = 0;
  E::writer<Rec> w = E::with_cache(E::create_cache_key<Rec, Rec_eq_hash>(), Counting_writer{&calls});
  E::t e = E::create();
  w(e, Rec{1});
  E::reset(e);
  w(e, Rec{1});
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(hex(held(e)), "61 11");
  E::clear(e);
  w(e, Rec{1});
  EXPECT_EQ(calls, 3);

  // encode_to_string resets the encoder it is given, table included.
  auto top = [&](E::t& en, const Rec& r) { return E::list(en, {w(en, r), w(en, r)}); };
  EXPECT_EQ(hex(E::encode_to_string(top, Rec{1}, {.encoder = &e})), "61 11 62 f2 f3 02");
  EXPECT_EQ(hex(E::encode_to_string(top, Rec{1}, {.encoder = &e})), "61 11 62 f2 f3 02");
}

// A writer that throws leaves no entry behind (table size 0), so the next call retries; that retry
// is stored and the third call is a hit, giving 2 calls.
TEST(SharingCache, FailuresAreNotRemembered) {
  int calls = 0;
  E::writer<Rec> w = E::with_cache(E::create_cache_key<Rec, Rec_eq_hash>(), [&calls](E::t& e, const Rec& r) {
    if (++calls == 1) throw std::runtime_error("first call fails");
    return E::array(e, {I::int_(r.x)});
  });
  E::t e = E::create();
  EXPECT_THROW(w(e, Rec{1}), std::runtime_error);
  EXPECT_EQ(e.cache.size(), 0u);
  w(e, Rec{1});
  w(e, Rec{1});
  EXPECT_EQ(calls, 2);
}

// The default key for double compares bit patterns: 0.0 and -0.0 get separate entries, and a NaN,
// unequal to itself as a number, still finds its own entry. The three stored arrays take 10 bytes
// each.
TEST(SharingCache, FloatsAreComparedByTheirBits) {
  // Each float is boxed in an array so that sharing shows in the bytes.
  E::writer<double> w = E::with_cache(E::create_cache_key<double>(),
                                      [](E::t& e, const double& x) { return E::array(e, {I::float_(x)}); });
  E::t e = E::create();
  I::t pz = w(e, 0.0);
  I::t nz = w(e, -0.0);
  EXPECT_FALSE(I::equal(pz, nz));  // equal as numbers, different values
  const double nan = std::nan("");
  I::t n1 = w(e, nan);
  I::t n2 = w(e, nan);
  EXPECT_TRUE(I::equal(n1, n2));  // a NaN is shared with itself
  EXPECT_EQ(E::internal_size(e), 3 * 10);

  EXPECT_TRUE(E::float_bits_equal(1.5, 1.5));
  EXPECT_FALSE(E::float_bits_equal(0.0, -0.0));
  EXPECT_NE(E::float_bits_hash(0.0), E::float_bits_hash(-0.0));
}

TEST(SharingCache, CachedPointersSurviveAFlush) {
  E::writer<Rec> w = E::with_cache(E::create_cache_key<Rec, Rec_eq_hash>(),
                                   [](E::t& e, const Rec& r) { return E::array(e, {I::int_(r.x)}); });
  E::t e = E::create();
  I::t first = w(e, Rec{1});
  // Collects what write_internal_data hands out: the n bytes starting at s of the given buffer.
  struct Sink {
    std::string got;
    void output(const orvanekit::bytes::Bytes& b, std::int64_t s, std::int64_t n) {
      got.append(b.view().substr(static_cast<std::size_t>(s), static_cast<std::size_t>(n)));
    }
  } sink;
  // The nulls enlarge the data so the flush moves 32 bytes, first array included, into the sink.
  for (int i = 0; i < 30; ++i) E::write_null(e);
  E::write_internal_data(e, sink);
  // The cached pointer still refers to the flushed position, so the repeat is a hit and returns
  // the same item.
  I::t again = w(e, Rec{1});
  EXPECT_TRUE(I::equal(first, again));
  std::string tail = E::finalize_copy(e, E::list(e, {again}));
  // The list at 32 points back into the flushed part (delta 32).
  EXPECT_EQ(hex(tail), "61 ff 11 02");
  EXPECT_EQ(sink.got.size(), 32u);
}

TEST(SharingCache, InstallOnAWriterCell) {
  int calls = 0;
  E::writer<Rec> cell = Counting_writer{&calls};
  // add_cache replaces the cell's writer in place with a caching one, so later calls on the cell
  // share equal records.
  E::add_cache<Rec_eq_hash>(cell);
  E::t e = E::create();
  cell(e, Rec{4});
  cell(e, Rec{4});
  EXPECT_EQ(calls, 1);

  E::writer<std::string> scell = [](E::t&, const std::string& s) { return I::string(s); };
  E::add_cache(scell);
  E::writer<Rec> rcell = Counting_writer{&calls};
  // Equality and hash both use x % 10, so Rec{3} and Rec{13} are equal: the second call is a hit
  // and calls only goes from 1 to 2.
  E::add_cache_with([](const Rec& a, const Rec& b) { return a.x % 10 == b.x % 10; },
                    [](const Rec& r) { return static_cast<std::size_t>(r.x % 10); }, rcell);
  E::t e2 = E::create();
  I::t a = rcell(e2, Rec{3});
  I::t b = rcell(e2, Rec{13});  // equal under the given equality
  EXPECT_TRUE(I::equal(a, b));
  EXPECT_EQ(calls, 2);
  const std::string long_text(30, 'q');
  I::t s1 = scell(e2, long_text);
  I::t s2 = scell(e2, long_text);
  EXPECT_TRUE(I::equal(s1, s2));
  // Thirty characters exceed the default limit, so the cached string comes back as a pointer.
  EXPECT_TRUE(I::is_pointer(s1));
}

}  // namespace
