// The decode cache and the per-decoder state.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "tests/kit/braxel/decode_fixtures.hpp"

namespace {

using namespace decode_fixtures;
using Ints = std::shared_ptr<const std::vector<std::int64_t>>;

struct Counting_reader {
  int* calls;
  Ints operator()(D::t& d, D::offset o) const {
    ++*calls;
    return std::make_shared<const std::vector<std::int64_t>>(D::list_of(D::int64, d, o));
  }
};

TEST(DecodeCache, SharedValueDecodedOnce) {
  // Outer array at 3 holds "x" and a pointer (at 6) to the inner array at 0.
  auto d = dec("62 11 12 62 41 78 F5 03");
  int calls = 0;
  auto r = D::with_cache(D::create_cache_key<Ints>(), Counting_reader{&calls});
  auto c = D::array(*d, 3);
  D::consume(c);
  Ints via_pointer = r(*d, D::Array_cursor::current(c));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(*via_pointer, (std::vector<std::int64_t>{1, 2}));
  Ints direct = r(*d, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(direct.get(), via_pointer.get());  // the very same value

  // A new decoder over the same bytes starts empty.
  auto d2 = dec("62 11 12 62 41 78 F5 03");
  Ints other = r(*d2, 0);
  EXPECT_EQ(calls, 2);
  EXPECT_NE(other.get(), direct.get());
}

TEST(DecodeCache, ImmediatesAreNeverCached) {
  for (const char* hex : {"1F 00", "42 68 69", "A2"}) {
    auto d = dec(hex);
    int calls = 0;
    auto r = D::with_cache(D::create_cache_key<std::string>(), [&](D::t& dd, D::offset o) {
      ++calls;
      return D::show(D::read(dd, o));
    });
    r(*d, 0);
    r(*d, 0);
    EXPECT_EQ(calls, 2) << hex;
    EXPECT_TRUE(d->cache.empty()) << hex;
  }
}

TEST(DecodeCache, FirstKeyOwnsTheOffset) {
  auto d = dec("62 11 12 03");
  int a_calls = 0, b_calls = 0;
  auto a = D::with_cache(D::create_cache_key<Ints>(), Counting_reader{&a_calls});
  auto b = D::with_cache(D::create_cache_key<Ints>(), Counting_reader{&b_calls});
  Ints first = a(*d, 0);
  b(*d, 0);
  b(*d, 0);
  EXPECT_EQ(b_calls, 2);
  EXPECT_EQ(a(*d, 0).get(), first.get());
  EXPECT_EQ(a_calls, 1);
}

TEST(DecodeCache, FailureStoresNothing) {
  auto d = dec("62 11 42 68 69 05");
  int calls = 0;
  auto r = D::with_cache(D::create_cache_key<Ints>(), Counting_reader{&calls});
  EXPECT_EQ(braxel_error([&] { r(*d, 0); }), "Braxel: decode: expected integer at offset=0x2");
  EXPECT_TRUE(d->cache.empty());
  EXPECT_NE(braxel_error([&] { r(*d, 0); }), "<no error>");
  EXPECT_EQ(calls, 2);
}

TEST(DecodeCache, AddCacheWrapsAReference) {
  int calls = 0;
  D::reader<Ints> ref = Counting_reader{&calls};
  D::add_cache(ref);
  auto d = dec("62 11 12 F2 04");
  Ints x = ref(*d, 3);  // through the pointer
  Ints y = ref(*d, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(x.get(), y.get());
}

TEST(DecodeCache, TheStepsOfACachingRead) {
  // `cache_look` then `cache_claim`, as `cached_read` takes them: what the
  // look finds past a pointer, at an immediate and under another key; a
  // claim undone by a failure, filled, or handed over and filled later.
  using Look = D::cache_lookup;
  const std::uint64_t key = D::create_cache_key<Ints>().id();
  auto d = dec("62 11 12 F2 04");  // the array [1, 2] at 0, a pointer to it at 3
  const std::int64_t work = d->work_left();
  const Look absent = D::cache_look(*d, key, D::cache_target(*d, 3));
  EXPECT_EQ(absent.at, 0);
  EXPECT_EQ(absent.kind, Look::absent);
  EXPECT_EQ(d->work_left(), work - 1);  // the pointer, followed once
  EXPECT_EQ(D::cache_look(*d, key, D::cache_target(*d, 1)).kind, Look::uncached);  // an immediate
  EXPECT_TRUE(d->cache.empty());

  EXPECT_THROW(
      {
        D::cache_claim<Ints> claim(*d, key, 0);
        // Reached again while claimed: the value contains itself.
        EXPECT_THROW(D::cache_look(*d, key, D::cache_target(*d, 0)), orvanekit::braxel::Types::Error);
        throw std::runtime_error("reading failed");
      },
      std::runtime_error);
  EXPECT_TRUE(d->cache.empty());

  int calls = 0;
  Ints v;
  {
    D::cache_claim<Ints> claim(*d, key, 0);
    v = Counting_reader{&calls}(*d, 0);
    claim.fill(v);
  }
  const Look own = D::cache_look(*d, key, D::cache_target(*d, 3));
  EXPECT_EQ(own.kind, Look::own);
  EXPECT_EQ(D::cache_traits<Ints>::load(own.value).get(), v.get());
  EXPECT_EQ(D::cache_look(*d, key + 1, D::cache_target(*d, 0)).kind, Look::uncached);  // another key's value
  EXPECT_NE(D::cached_read(*d, D::create_cache_key<Ints>(), 0, Counting_reader{&calls}).get(), v.get());
  EXPECT_EQ(calls, 2);

  auto d2 = dec("62 11 12 F2 04");
  std::optional<D::Cache::Claim> held;
  {
    D::cache_claim<Ints> claim(*d2, key, 0);
    held.emplace(std::move(claim).hand_over());
  }
  EXPECT_TRUE(d2->cache.contains(0));  // handed over, not undone
  held->fill(D::cache_traits<Ints>::store(*d2, v));
  held.reset();
  EXPECT_EQ(D::cache_traits<Ints>::load(D::cache_look(*d2, key, D::cache_target(*d2, 0)).value).get(), v.get());
}

TEST(DecodeCache, TableKeepsEveryEntryThroughGrowthAndErasure) {
  // Offsets in runs that collide in the open-addressing table, entries erased
  // from the middle of runs and from the end, the table grown in between:
  // every entry left is found with its own value, no erased one is.
  auto d = dec("62 11 12 03");
  auto& cache = d->cache;
  std::vector<D::offset> offs;
  for (D::offset o = 0; o < 3000; ++o) offs.push_back(o * 4096 + (o % 7));
  auto value_of = [&](D::offset o) { return d->keep(o); };
  for (D::offset o : offs) {
    auto [e, added] = cache.emplace(o, D::t::Cache_entry{7, value_of(o)});
    ASSERT_TRUE(added);
    ASSERT_EQ(*static_cast<const D::offset*>(e->value), o);
  }
  EXPECT_FALSE(cache.emplace(offs[5], D::t::Cache_entry{9, nullptr}).second);  // the first stays
  std::vector<bool> gone(offs.size(), false);
  for (std::size_t i = 0; i < offs.size(); i += (i % 3) + 1) {
    cache.erase(offs[i]);
    gone[i] = true;
  }
  cache.erase(-5);  // absent: nothing happens
  std::size_t left = 0;
  for (std::size_t i = 0; i < offs.size(); ++i) {
    const D::t::Cache::Entry* e = cache.find(offs[i]);
    if (gone[i]) {
      EXPECT_EQ(e, nullptr) << offs[i];
    } else {
      ++left;
      ASSERT_NE(e, nullptr) << offs[i];
      EXPECT_EQ(e->key(), 7u);
      EXPECT_EQ(*static_cast<const D::offset*>(e->value), offs[i]);
    }
  }
  EXPECT_EQ(cache.size(), left);
  for (std::size_t i = 0; i < offs.size(); ++i) {
    if (gone[i]) {
      EXPECT_TRUE(cache.emplace(offs[i], D::t::Cache_entry{8, value_of(offs[i])}).second);
    }
  }
  EXPECT_EQ(cache.size(), offs.size());
  for (D::offset o : offs) EXPECT_EQ(*static_cast<const D::offset*>(cache.find(o)->value), o);
}

// The table lays its slots out along the buffer while values are sparse
// enough, and by hashed stretches once they crowd it: either way, or across
// the change, every entry is found, erased and added again as it should be.
TEST(DecodeCache, ClaimsAreFilledOrUndone) {
  // The protocol of a reader that caches: what a look finds, a claim undone
  // by a failure, a claim handed over and filled later, and a chain's claims
  // filled last first after the entries moved under them, the rest undone.
  auto d = dec("62 11 12 03");
  auto& cache = d->cache;
  using Found = D::Cache::Found;
  const std::uint64_t key = 5;
  const D::offset* one = d->keep(D::offset{1});
  EXPECT_EQ(cache.look_up(100, key).kind, Found::absent);
  cache.enter(100, key, one);
  cache.enter(200, key + 1, one);
  EXPECT_EQ(cache.look_up(100, key).kind, Found::own);
  EXPECT_EQ(cache.look_up(100, key).value, one);
  EXPECT_EQ(cache.look_up(200, key).kind, Found::foreign);

  try {
    D::Cache::Claim claim(cache, 300, key);
    EXPECT_TRUE(cache.contains(300));
    // Reached again while claimed: the value contains itself.
    EXPECT_THROW(cache.look_up(300, key), orvanekit::braxel::Types::Error);
    EXPECT_EQ(cache.look_up(300, key + 1).kind, Found::foreign);
    throw std::runtime_error("reading failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(cache.contains(300));

  std::optional<D::Cache::Claim> held;
  {
    D::Cache::Claim claim(cache, 400, key);
    held.emplace(std::move(claim));
  }
  EXPECT_TRUE(cache.contains(400));  // the moved-from claim undoes nothing
  held->fill(one);
  held.reset();
  EXPECT_EQ(cache.look_up(400, key).value, one);

  {
    D::Cache::Claims claims(cache);
    for (D::offset o : {500, 600, 700}) claims.push(o, key);
    EXPECT_EQ(claims.size(), 3u);
    // The last entry moves into an erased one's place: the claim is found again.
    cache.erase(100);
    claims.fill_last(one);
    EXPECT_EQ(claims.size(), 2u);
  }
  EXPECT_EQ(cache.look_up(700, key).value, one);
  EXPECT_FALSE(cache.contains(500));
  EXPECT_FALSE(cache.contains(600));
  EXPECT_EQ(cache.size(), 3u);  // 200, 400, 700
}

TEST(DecodeCache, TableKeepsEveryEntryWhateverTheLayout) {
  struct Case {
    const char* what;
    std::size_t len;  // of the buffer
    std::vector<D::offset> offs;
  };
  auto range = [](D::offset from, D::offset to, D::offset step) {
    std::vector<D::offset> v;
    for (D::offset o = from; step > 0 ? o < to : o > to; o += step) v.push_back(o);
    return v;
  };
  std::vector<Case> cases = {
      {"sparse, walked up", 1 << 16, range(0, 1 << 16, 16)},
      {"sparse, walked down", 1 << 16, range((1 << 16) - 3, 0, -13)},
      {"every offset", 1 << 16, range(0, 30000, 1)},
      {"dense at the end, wrapping round", 1 << 16, range((1 << 16) - 1, (1 << 16) - 3000, -1)},
      {"beyond the buffer too", 1 << 12, range(0, 1 << 14, 5)},
  };
  for (const Case& c : cases) {
    auto d = D::make(orvanekit::bytes::Byte_slice::of_string(std::string(c.len, '\0')));
    auto& cache = d->cache;
    auto value_of = [&](D::offset o) { return d->keep(o); };
    for (D::offset o : c.offs) ASSERT_TRUE(cache.emplace(o, D::t::Cache_entry{7, value_of(o)}).second) << c.what;
    std::vector<bool> gone(c.offs.size(), false);
    for (std::size_t i = 0; i < c.offs.size(); i += (i % 3) + 1) {
      cache.erase(c.offs[i]);
      gone[i] = true;
    }
    for (std::size_t i = 0; i < c.offs.size(); ++i) {
      const D::t::Cache::Entry* e = cache.find(c.offs[i]);
      if (gone[i]) {
        EXPECT_EQ(e, nullptr) << c.what << " " << c.offs[i];
      } else {
        ASSERT_NE(e, nullptr) << c.what << " " << c.offs[i];
        EXPECT_EQ(*static_cast<const D::offset*>(e->value), c.offs[i]);
      }
    }
    for (std::size_t i = 0; i < c.offs.size(); ++i) {
      if (gone[i]) {
        EXPECT_TRUE(cache.emplace(c.offs[i], D::t::Cache_entry{8, value_of(c.offs[i])}).second);
      }
    }
    EXPECT_EQ(cache.size(), c.offs.size()) << c.what;
    for (D::offset o : c.offs) {
      const D::t::Cache::Entry* e = cache.find(o);
      ASSERT_NE(e, nullptr) << c.what << " " << o;
      EXPECT_EQ(*static_cast<const D::offset*>(e->value), o);
    }
  }
}

TEST(DecodeCache, EntryPacksOffsetAndKeyWithoutLoss) {
  // An entry's offset and key share one word: the largest of each comes back
  // whole, and one past either is refused instead of stored truncated.
  auto d = dec("62 11 12 03");
  auto& cache = d->cache;
  const D::offset top = (D::offset{1} << D::t::Cache::offset_bits) - 1;
  const std::uint64_t key = D::t::Cache::max_key;
  ASSERT_TRUE(cache.emplace(top, D::t::Cache_entry{key, nullptr}).second);
  ASSERT_TRUE(cache.emplace(0, D::t::Cache_entry{1, nullptr}).second);
  const D::t::Cache::Entry* e = cache.find(top);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->off(), top);
  EXPECT_EQ(e->key(), key);
  EXPECT_EQ(cache.find(0)->key(), 1u);
  EXPECT_EQ(cache.find(-1), nullptr);
  EXPECT_EQ(braxel_error([&] { cache.emplace(top + 1, D::t::Cache_entry{1, nullptr}); }),
            "Braxel: decode: offset=0x100000000000 is too large for the decode cache");
  EXPECT_EQ(braxel_error([&] { cache.emplace(5, D::t::Cache_entry{key + 1, nullptr}); }),
            "Braxel: decode: too many cache keys");
  EXPECT_EQ(cache.size(), 2u);
}

TEST(DecodeCache, KeptValuesLiveAsLongAsTheirDecoder) {
  // Cached copies stay where they were put while the decoder grows its store,
  // and each is destroyed once, with the decoder, the latest first.
  struct Counted {
    std::vector<int>* log;
    int id;
    std::string pad;
    ~Counted() {
      if (log != nullptr) log->push_back(id);
    }
  };
  std::vector<int> log;
  {
    auto d = dec("62 11 12 03");
    std::vector<const Counted*> kept;
    for (int i = 0; i < 5000; ++i) kept.push_back(d->keep(Counted{nullptr, -1, {}}));
    for (int i = 0; i < 5000; ++i) {
      auto* c = const_cast<Counted*>(kept[static_cast<std::size_t>(i)]);
      c->log = &log;
      c->id = i;
      c->pad = std::string(40, 'x');  // owns memory of its own: a leak shows under the sanitizers
    }
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(kept[static_cast<std::size_t>(i)]->id, i);
    EXPECT_TRUE(log.empty());
  }
  ASSERT_EQ(log.size(), 5000u);
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(log[static_cast<std::size_t>(i)], 4999 - i);
}

TEST(DecodeState, SetGetTransfer) {
  auto a = D::hmap_key<int>::create();
  auto b = D::hmap_key<std::string>::create();
  auto c = D::hmap_key<int>::create();
  auto d1 = dec("15 00");
  auto d2 = dec("15 00");
  EXPECT_FALSE(D::hmap_get(*d1, a).has_value());
  D::hmap_set(*d1, a, 1);
  D::hmap_set(*d1, a, 2);
  EXPECT_EQ(D::hmap_get(*d1, a), 2);
  D::hmap_set(*d1, b, std::string("from"));
  D::hmap_set(*d2, b, std::string("into"));
  D::hmap_set(*d2, c, 3);
  D::hmap_transfer(*d1, *d2);
  EXPECT_EQ(D::hmap_get(*d2, a), 2);
  EXPECT_EQ(D::hmap_get(*d2, b), std::string("from"));
  EXPECT_EQ(D::hmap_get(*d2, c), 3);
  EXPECT_FALSE(D::hmap_get(*d1, c).has_value());
  // A state held in place: later readers see changes made through hmap_find.
  auto counter = D::hmap_key<std::vector<int>>::create();
  D::hmap_set(*d1, counter, {});
  D::hmap_find(*d1, counter)->push_back(7);
  EXPECT_EQ(D::hmap_get(*d1, counter)->size(), 1u);
}

}  // namespace
