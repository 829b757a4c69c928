#include "api/base/uid.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "api/base/hash.hpp"
#include "tests/api/base/vocab_support.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace U = orvanex::api::Uid;
namespace Bd = orvanex::api::Builtin_data;
namespace Hs = orvanex::api::Hash;
namespace Ch = orvanex::api::Chash;

class Uid : public ::testing::Test {
 protected:
  void SetUp() override { vocab_support::init(); }
};

U::t cname_uid(std::string name) { return U::make(std::move(name), U::Cname{cname_f()}); }

TEST_F(Uid, FullAndRecordForms) {
  struct Case {
    U::t u;
    std::string full;
    std::string record;
  };
  std::vector<Case> cases = {
      {local("x", 116441), "x/116441", "{ name = \"x\"; view = Generative {id = 116441; gen_kind = Local} }"},
      {temp("x", 116441), "x/116441[temp]",
       "{ name = \"x\"; view = Generative {id = 116441; gen_kind = To_be_rewritten} }"},
      {temp("name", 7), "name/7[temp]", ""},
      {local("name", -3), "name/-3", ""},
      {pers("x"), "x", "{ name = \"x\"; view = Persistent }"},
      {builtin("x", Bd::Special{"int"}), "x", "{ name = \"x\"; view = Builtin {kind = Special {tag = \"int\"}} }"},
      {cname_uid("g"), "g/" + Ch::to_string(hash_0_31()), ""},
      {pers("q\"uote"), "q\"uote", "{ name = \"q\\\"uote\"; view = Persistent }"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U::show_full(c.u), c.full);
    EXPECT_EQ(orvanekit::pp::show(U::pp, c.u), c.full);
    EXPECT_EQ(orvanekit::pp::show(U::pp_full, c.u), c.full);
    EXPECT_EQ(orvanekit::pp::show(U::pp_name, c.u), c.u.name());
    if (!c.record.empty()) {
      EXPECT_EQ(U::show(c.u), c.record);
      EXPECT_EQ(orvanekit::pp::show(U::pp_record, c.u), c.record);
    }
  }
  EXPECT_EQ(Ch::to_string(hash_0_31()).size(), 43u);
  EXPECT_EQ(U::show_gen_kind(U::To_be_rewritten{}), "To_be_rewritten");
}

TEST_F(Uid, HashByView) {
  EXPECT_EQ(U::hash(pers("x")), Hs::combine2(10, Hs::hash_string("x")));
  EXPECT_EQ(U::hash(temp("x", 7)), Hs::combine4(20, Hs::hash_string("x"), Hs::hash_int(7), Hs::hash_int(2)));
  EXPECT_EQ(U::hash(local("x", 7)), Hs::combine4(20, Hs::hash_string("x"), Hs::hash_int(7), Hs::hash_int(1)));
  EXPECT_EQ(U::hash(builtin("x", Bd::Tactic{"t"})),
            Hs::combine3(30, Hs::hash_string("x"), Hs::combine2(50, Hs::hash_string("t"))));
  // A content-addressed identifier hashes its name's hash alone.
  U::t a = cname_uid("a"), b = cname_uid("b");
  EXPECT_EQ(U::hash(a), Hs::combine2(50, orvanex::api::Cname::hash(cname_f())));
  EXPECT_EQ(U::hash(a), U::hash(b));
  EXPECT_FALSE(U::equal(a, b));
  EXPECT_EQ(U::hash_gen_kind(U::Local{}), Hs::hash_int(1));
  EXPECT_EQ(U::hash_gen_kind(U::To_be_rewritten{}), Hs::hash_int(2));
  // Names hash over their first 129 bytes.
  EXPECT_EQ(U::hash(pers(std::string(129, 'n') + "a")), U::hash(pers(std::string(129, 'n') + "b")));
  EXPECT_NE(U::hash(pers(std::string(128, 'n') + "a")), U::hash(pers(std::string(128, 'n') + "b")));
  for (const U::t& u : {pers("x"), temp("y", -1), cname_uid("z"), builtin("w", Bd::Decomp{"d"})}) {
    EXPECT_GE(U::hash(u), 0);
    EXPECT_EQ(U::hash(u), U::hash(U::make(u.name(), u.view())));
  }
}

TEST_F(Uid, Order) {
  orvanex::api::Cname::t other = cname_f();
  other.chash.bytes[31] = 0x7f;
  // Each pair is in increasing order.
  std::vector<std::pair<U::t, U::t>> less = {
      {pers("a"), local("b", 1)},
      {local("a", 9), pers("a")},
      {local("a", 1), local("a", 2)},
      {local("a", -5), local("a", 1)},
      {local("a", 1), temp("a", 1)},
      {pers("a"), cname_uid("a")},
      {cname_uid("a"), builtin("a", Bd::Logic_core{"z"})},
      {cname_uid("a"), U::make("a", U::Cname{other})},
      {builtin("a", Bd::Logic_core{"z"}), builtin("a", Bd::Special{"a"})},
      {builtin("a", Bd::Special{"a"}), builtin("a", Bd::Special{"b"})},
      {pers("B"), pers("a")},
      {pers("a"), pers("ab")},
      {pers(std::string(1, '\x7f')), pers(std::string(1, '\x80'))},
  };
  for (const auto& [a, b] : less) {
    EXPECT_LT(U::compare(a, b), 0) << U::show(a) << " < " << U::show(b);
    EXPECT_GT(U::compare(b, a), 0) << U::show(b) << " > " << U::show(a);
    EXPECT_FALSE(U::equal(a, b));
    EXPECT_EQ(U::compare(a, U::make(a.name(), a.view())), 0);
    EXPECT_TRUE(U::equal(a, U::make(a.name(), a.view())));
  }
  // The ordered set follows the same order (it decides the order of type
  // variables in generated code).
  U::Set::t s{pers("b"), local("a", 2), temp("a", 2), pers("a"), local("a", 1), local("b", 0), pers("a")};
  std::vector<std::string> got;
  for (const auto& u : s) got.push_back(U::show_full(u));
  EXPECT_EQ(got, (std::vector<std::string>{"a/1", "a/2", "a/2[temp]", "a", "b/0", "b"}));
}

TEST_F(Uid, BraxelFormMatchesFixture) {
  std::vector<U::t> uids = {local("x", 116441), temp("x", 7), pers("p"), cname_uid("f"),
                            builtin("and", Bd::Logic_core{"and"})};
  uids.push_back(uids[0]);
  std::string doc = vocab_fixture("uid_views");
  EXPECT_EQ(hex(encode_list(U::to_braxel, uids)), hex(doc));
  // The first identifier: the view's constructor (12, index 0, 2 arguments),
  // then the record's array holding the name and a pointer back to it.
  EXPECT_EQ(hex(doc.substr(0, 11)), "c0021fca8d07a0624178f9");
  auto back = decode_list(U::of_braxel, doc);
  ASSERT_EQ(back.size(), uids.size());
  for (std::size_t i = 0; i < uids.size(); ++i) EXPECT_TRUE(U::equal(back[i], uids[i])) << i;
  // The repeated identifier is a pointer to the first: one object.
  EXPECT_TRUE(back[0].same(back[5]));
  EXPECT_FALSE(back[0].same(back[1]));
}

TEST_F(Uid, OneObjectPerDecodedOffset) {
  // A document holding one identifier under two parents.
  U::t x = local("x", 1);
  std::string doc = encode(
      [&](Enc::t& e, const U::t& u) {
        Enc::immediate a = U::to_braxel(e, u);
        Enc::immediate b = U::to_braxel(e, u);
        return Enc::array(e, {Enc::array(e, {a}), Enc::array(e, {b})});
      },
      x);
  auto [p, q] = decode(
      [](Dec::t& d, Dec::offset o) {
        Dec::cursor c = Dec::array(d, o);
        Dec::cursor c1 = Dec::array(d, c.off);
        Dec::consume(c);
        Dec::cursor c2 = Dec::array(d, c.off);
        return std::make_pair(U::of_braxel(d, c1.off), U::of_braxel(d, c2.off));
      },
      doc);
  ASSERT_TRUE(p.same(q));
  U::set_view(p, U::Persistent{});
  EXPECT_EQ(U::show_full(q), "x");
  EXPECT_TRUE(U::equal(q, pers("x")));
  EXPECT_EQ(U::hash(q), U::hash(pers("x")));
}

TEST_F(Uid, ReaderFailures) {
  const std::string gk_loc = "File \"src/core/uid\", line 1, characters 0-110";
  const std::string view_loc = "File \"src/core/uid\", line 6, characters 0-233";
  auto view_of = [](std::string s) { return decode(U::view_of_braxel, std::move(s)); };
  auto gk_of = [](std::string s) { return decode(U::gen_kind_of_braxel, std::move(s)); };
  EXPECT_EQ(codec_error([&] { gk_of(bytes({0xa2, 0x00})); }),
            "expected value of type gen_kind (defined in at " + gk_loc + "), got (Cstor0 2)");
  EXPECT_EQ(codec_error([&] { gk_of(bytes({0x11, 0x00})); }),
            "expected value of type gen_kind (defined in at " + gk_loc + "), got (Int 1L)");
  struct Case {
    std::string doc;
    std::string got;
  };
  std::vector<Case> bad_views = {
      {bytes({0xa0, 0x00}), "(Cstor0 0)"},                                        // Generative without arguments
      {bytes({0xa2, 0x00}), "(Cstor0 2)"},                                        // Cname without arguments
      {bytes({0xa4, 0x00}), "(Cstor0 4)"},                                        // no such constructor
      {bytes({0xb1, 0x10, 0x01}), "(CstorN (1, <braxel.cursor :off=1 :num-items=1>))"},  // Persistent with one
      {bytes({0xb0, 0x10, 0x01}), "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))"},  // Generative with one
      {bytes({0xb4, 0x10, 0x01}), "(CstorN (4, <braxel.cursor :off=1 :num-items=1>))"},
      {bytes({0x41, 0x78, 0x01}), "(String <slice len=1>)"},
  };
  for (const auto& c : bad_views)
    EXPECT_EQ(codec_error([&] { view_of(c.doc); }),
              "expected value of type view (defined in at " + view_loc + "), got " + c.got)
        << hex(c.doc);
  // An id that is not an integer.
  EXPECT_EQ(codec_error([&] { view_of(bytes({0xc0, 0x02, 0x41, 0x78, 0xa0, 0x04})); }),
            "Braxel: decode: expected integer at offset=0x2");
  // Extra arguments are ignored.
  auto v = view_of(bytes({0xc0, 0x03, 0x15, 0xa1, 0x02, 0x04}));
  EXPECT_TRUE(U::equal_view(v, U::Generative{5, U::To_be_rewritten{}}));
  // The record: not an array; too few items; extra items ignored.
  auto uid_of = [](std::string s) { return decode(U::of_braxel, std::move(s)); };
  EXPECT_EQ(codec_error([&] { uid_of(bytes({0x41, 0x78, 0x01})); }), "Braxel: decode: expected array at offset=0x0");
  EXPECT_EQ(codec_error([&] { uid_of(bytes({0x61, 0x41, 0x78, 0x02})); }), "Braxel: cursor: no more elements");
  EXPECT_EQ(U::show_full(uid_of(bytes({0x63, 0x41, 0x78, 0xa1, 0x02, 0x04}))), "x");
}

}  // namespace

namespace {

// The memo tables keyed by identifiers compare keys by `equal`, not by node.
TEST_F(Uid, MemoTables) {
  auto tbl = U::Tbl::create<int>();
  int calls = 0;
  auto f = [&calls](const U::t& u) {
    ++calls;
    return static_cast<int>(u.name().size());
  };
  EXPECT_EQ(U::Tbl::cached(tbl, f, U::generative("abc", 1)), 3);
  EXPECT_EQ(U::Tbl::cached(tbl, f, U::generative("abc", 1)), 3);  // an equal key, another node
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(U::Tbl::cached(tbl, f, U::generative("abc", 2)), 3);  // another view
  EXPECT_EQ(U::Tbl::cached(tbl, f, U::persistent("abc")), 3);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(tbl.length(), 3u);
  tbl.replace(U::persistent("abc"), 42);
  EXPECT_EQ(tbl.find(U::persistent("abc")), 42);

  // The weak table forgets an entry once its identifier is dropped.
  auto weak = U::Weak_tbl::create<int>();
  calls = 0;
  {
    U::t held = U::persistent("held");
    U::t dropped = U::persistent("dropped");
    EXPECT_EQ(U::Weak_tbl::cached(weak, f, held), 4);
    EXPECT_EQ(U::Weak_tbl::cached(weak, f, dropped), 7);
    EXPECT_EQ(U::Weak_tbl::cached(weak, f, U::persistent("held")), 4);  // found through an equal key
    EXPECT_EQ(calls, 2);
    U::t copy = held;
    EXPECT_EQ(weak.length(), 2u);
    {
      U::t gone = std::move(dropped);
    }
    EXPECT_EQ(weak.length(), 1u);
    EXPECT_FALSE(weak.mem(U::persistent("dropped")));
    EXPECT_EQ(U::Weak_tbl::cached(weak, f, U::persistent("dropped")), 7);  // the new key is gone as soon as made
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(weak.mem(copy));
  }
  EXPECT_EQ(weak.length(), 0u);
}

// Both tables over keys of every view, each reached through an equal key on another node. Two content-addressed
// identifiers with different names hash alike, so the tables must tell apart keys that share a bucket.
TEST_F(Uid, TablesOverEveryView) {
  const auto keys = [] {
    return std::vector<U::t>{local("x", 1), temp("x", 1),  pers("x"),
                             cname_uid("a"), cname_uid("b"), builtin("x", Bd::Special{"int"})};
  };
  auto again = [](const U::t& u) { return U::make(u.name(), u.view()); };
  const std::vector<U::t> held = keys();
  ASSERT_EQ(U::hash(held[3]), U::hash(held[4]));

  auto tbl = U::Tbl::create<int>();
  for (std::size_t i = 0; i < held.size(); ++i) tbl.add(held[i], static_cast<int>(i));
  auto weak = U::Weak_tbl::create<int>();
  for (std::size_t i = 0; i < held.size(); ++i) weak.add(held[i], static_cast<int>(i));
  EXPECT_EQ(tbl.length(), held.size());
  EXPECT_EQ(weak.length(), held.size());

  std::vector<U::t> shadows;
  for (std::size_t i = 0; i < held.size(); ++i) {
    SCOPED_TRACE(U::show(held[i]));
    const int n = static_cast<int>(i);
    EXPECT_EQ(tbl.find(again(held[i])), n);
    EXPECT_EQ(weak.find(again(held[i])), n);
    // A later binding of an equal key hides the first one until it goes.
    shadows.push_back(again(held[i]));
    tbl.add(shadows.back(), 100 + n);
    weak.add(shadows.back(), 100 + n);
    EXPECT_EQ(tbl.find(held[i]), 100 + n);
    EXPECT_EQ(weak.find(held[i]), 100 + n);
    EXPECT_EQ(tbl.find_all(again(held[i])), (std::vector<int>{100 + n, n}));
    EXPECT_EQ(weak.find_all(again(held[i])), (std::vector<int>{100 + n, n}));
  }
  // The weak table's later bindings go with the nodes that keyed them; the first ones stay with theirs.
  shadows.clear();
  EXPECT_EQ(weak.length(), held.size());
  for (std::size_t i = 0; i < held.size(); ++i) EXPECT_EQ(weak.find(again(held[i])), static_cast<int>(i));

  // Removing through an equal key takes the latest binding of that key only, not its bucket neighbour's.
  tbl.remove(again(held[4]));
  weak.remove(again(held[4]));
  EXPECT_EQ(tbl.find(held[4]), 4);
  EXPECT_FALSE(weak.mem(held[4]));
  EXPECT_EQ(weak.find(held[3]), 3);
  EXPECT_EQ(orvanex_test::failure_text<orvanekit::common::Not_found>([&] { weak.find(again(held[4])); }),
            "Not_found");
  EXPECT_EQ(orvanex_test::failure_text<orvanekit::common::Not_found>([&] { tbl.find(pers("y")); }), "Not_found");

  // Bindings keyed by new nodes equal to held ones go with those nodes; `replace` through an equal key
  // overwrites the binding in place, which stays with the node that keyed it.
  {
    const std::vector<U::t> more = keys();
    for (std::size_t i = 0; i < more.size(); ++i) weak.add(more[i], 200 + static_cast<int>(i));
    EXPECT_EQ(weak.find(held[0]), 200);
  }
  EXPECT_EQ(weak.find(held[0]), 0);
  weak.replace(again(held[0]), 50);
  EXPECT_EQ(weak.find(held[0]), 50);
  weak.clean();
  EXPECT_EQ(weak.stats().num_bindings, held.size() - 1);
}

// The weak reference of an identifier does not hold its node, and gives back that very node while someone else
// holds it: a view set through it is seen by every holder.
TEST_F(Uid, WeakReferenceToTheNode) {
  using W = orvanex::api::WeakHashtblCache::Weak_ref<U::t>;
  std::optional<U::t> u = pers("w");
  const W::type w = W::downgrade(*u);
  std::optional<U::t> back = W::upgrade(w);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->same(*u));
  U::set_view(*back, U::Generative{5, U::Local{}});
  EXPECT_EQ(U::show_full(*u), "w/5");
  u.reset();
  EXPECT_TRUE(W::upgrade(w).has_value());  // `back` holds it still
  back.reset();
  EXPECT_FALSE(W::upgrade(w).has_value());
}

}  // namespace
