/*
 * Tests the content-addressed store's writer and reader interfaces against three backends: a dummy
 * writer, a dummy reader, and Mem_store, which is both a writer and a reader and counts its calls.
 * The fixture runs the store module's init before each test. The tests cover four behaviours.
 * First, store_l sends a whole list to the writer in one store call and keeps list order. Second,
 * the dummy writer drops items without running their producers, and the dummy reader reports every
 * key as absent. Third, Reader::mem packs key membership into a bit string that mem_bit reads
 * back.
 */
#include "api/ca_store/reader.hpp"
#include "api/ca_store/writer.hpp"

#include <gtest/gtest.h>

#include "tests/api/ca_store/store_support.hpp"

namespace {

using namespace store_support;
namespace W = orvanex::api::ca_store::Writer;
namespace Reader = orvanex::api::ca_store::Reader;
namespace Key = orvanex::api::ca_store::Key;

class Store : public ::testing::Test {
 protected:
  void SetUp() override { orvanex::api::ca_store::init(); }
};

TEST_F(Store, Printing) {
  W::dummy w;
  Reader::dummy r;
  Mem_store m;
  EXPECT_EQ(W::show(w), "<cstore.writer dummy>");
  EXPECT_EQ(Reader::show(r), "<cstore.reader dummy>");
  // One Mem_store object prints as a writer or as a reader, depending on which base the cast
  // picks.
  EXPECT_EQ(orvanekit::pp::show(W::pp, static_cast<const W::t&>(m)), "<cstore.writer mem>");
  EXPECT_EQ(orvanekit::pp::show(Reader::pp, static_cast<const Reader::t&>(m)), "<cstore.reader mem>");
}

TEST_F(Store, StoreListCallsTheWriterOnceInOrder) {
  Mem_store m;
  // An empty list reaches neither store nor store1, so both counters stay at zero.
  W::store_l(m, {});
  EXPECT_EQ(m.store_calls, 0);
  EXPECT_EQ(m.store1_calls, 0);
  // Two items still make exactly one store call, not one call per item. Keys arrive in list order
  // (b before a), not sorted.
  W::store_l(m, {{Key::custom("t", "b"), [] { return std::string("B"); }},
                 {Key::custom("t", "a"), [] { return std::string("A"); }}});
  EXPECT_EQ(m.store_calls, 1);
  EXPECT_EQ(m.stored_order, (std::vector<std::string>{"custom:t:b", "custom:t:a"}));
  W::store1(m, Key::custom("t", "c"), [] { return std::string("C"); });
  EXPECT_EQ(m.store1_calls, 1);
  EXPECT_EQ(Reader::find_opt(m, Key::custom("t", "c")), "C");
  EXPECT_EQ(Reader::find_opt(m, Key::custom("t", "z")), std::nullopt);
  orvanex::api::ca_store::stats s;
  m.add_stats(s);
  // The count is 3: b and a from the list, plus c from store1. The failed lookup of z added
  // nothing.
  EXPECT_EQ(s.get("mem.entries"), 3);
}

// The producer counts its calls. The dummy writer goes through store1, store_l, store and flush,
// then add_stats, without ever calling the producer. So produced stays 0 and no counter is added.
TEST_F(Store, DummyWriterNeverComputesBytes) {
  W::dummy w;
  int produced = 0;
  W::producer p = [&produced] {
    ++produced;
    return std::string("x");
  };
  W::store1(w, Key::custom("a", "b"), p);
  W::store_l(w, {{Key::custom("a", "b"), p}, {Key::custom("a", "c"), p}});
  // store takes a function that receives a yield callback and pushes items through it. Here it
  // yields a single item.
  W::store(w, [&](const std::function<void(const W::item&)>& yield) { yield({Key::custom("a", "d"), p}); });
  W::flush(w);
  orvanex::api::ca_store::stats s;
  w.add_stats(s);
  EXPECT_EQ(produced, 0);
  EXPECT_TRUE(s.counters.empty());
  EXPECT_EQ(w.name(), "dummy");
}

TEST_F(Store, DummyReaderHoldsNothing) {
  Reader::dummy r;
  auto keys = [](std::size_t n) { return std::vector<Key::t>(n, Key::custom("a", "b")); };
  struct Case {
    std::size_t keys;
    std::size_t bytes;
  };
  // The byte count is n/8 + 1. For example, 0 and 7 keys give 1 byte, 8 and 15 give 2, and 16
  // gives 3. Every byte is zero because the dummy reader holds nothing.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{8, 2}, Case{15, 2}, Case{16, 3}}) {
    std::string bits = Reader::mem(r, keys(c.keys));
    EXPECT_EQ(bits, std::string(c.bytes, '\0')) << c.keys;
  }
  // find_l_in_order keeps one slot per key, each an empty optional here. find_l, below, returns
  // only hits, so it comes back empty.
  auto found = Reader::find_l_in_order(r, keys(3));
  ASSERT_EQ(found.size(), 3u);
  for (const auto& f : found) EXPECT_FALSE(f.has_value());
  EXPECT_TRUE(Reader::find_l(r, keys(3)).empty());
  EXPECT_EQ(Reader::find_opt(r, Key::custom("a", "b")), std::nullopt);
  // iter_keys hands f an empty iteration and returns f's result.
  int seen = Reader::iter_keys(r, [](const orvanex::api::ca_store::iter<Key::t>& it) {
    int n = 0;
    it([&n](const Key::t&) { ++n; });
    return n + 100;
  });
  // A result of 100 shows that f ran once and the iteration yielded no key (n stayed 0).
  EXPECT_EQ(seen, 100);
}

TEST_F(Store, MemBitsAndKeyIteration) {
  Mem_store m;
  m.put("custom:a:1", "1");
  m.put("custom:a:9", "9");
  std::vector<Key::t> keys;
  for (int i = 0; i < 10; ++i) keys.push_back(Key::custom("a", std::to_string(i)));
  // With ten keys, the string has 10/8 + 1 = 2 bytes. Key 9's bit falls in the second byte.
  std::string bits = Reader::mem(m, keys);
  ASSERT_EQ(bits.size(), 2u);
  // Only indexes 1 and 9 are set, matching the two stored keys. Every other index reads false.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Reader::mem_bit(bits, static_cast<std::size_t>(i)), i == 1 || i == 9) << i;
  // An index beyond the string's bits reads as false instead of failing.
  EXPECT_FALSE(Reader::mem_bit(bits, 100));
  std::vector<std::string> held = Reader::iter_keys(m, [](const orvanex::api::ca_store::iter<Key::t>& it) {
    std::vector<std::string> out;
    it([&out](const Key::t& k) { out.push_back(k); });
    return out;
  });
  // Only stored keys are iterated, in the order shown. The eight absent queried keys never appear.
  EXPECT_EQ(held, (std::vector<std::string>{"custom:a:1", "custom:a:9"}));
}

}  // namespace
