/*
 * Checks the MIR type module: each `Ty::state` has a table that hash-conses the types built by
 * `tcon`, `tarrow`, `tvar` and `ttuple`, so a type built twice in one state comes back as the same
 * node, tagged with that state's generation. `Ty::dummy` has no table and generation -42, so each
 * build makes a fresh node. Equality compares pointers within a real state and structure
 * otherwise, while `hash` looks only a few layers down. The braxel writer writes a repeated node
 * once, and the reader needs a state attached to the decoder, building its nodes in the last one
 * attached. `transfer` and `show` are checked too.
 */
#include "api/mir/type.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"

namespace {

using namespace mir_test;
using MirType = mir_test::Mir_suite;

// Wraps `Ty::to_braxel` so that a whole document holds one type, its root at the top.
std::string encode_ty(const Ty::t& x) {
  return E::encode_to_string([](E::t& e, const Ty::t& y) { return Ty::to_braxel(e, y); }, x);
}

// Decodes with `st` attached (or nothing attached when null).
Ty::t decode_ty(const std::string& bytes, const Ty::state* st) {
  // A null `st` leaves the decoder with no type state, which the reader refuses with "no state in
  // the decoder".
  return D::decode_string(
      [&](D::t& d) {
        if (st) Ty::add_to_dec(d, *st);
      },
      [](D::t& d, D::offset o) { return Ty::of_braxel(d, o); }, bytes);
}

std::size_t count(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  // The search restarts one byte past each hit, so overlapping hits count: "aa" in "aaa" gives 2.
  // A needle that is absent gives 0.
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

TEST_F(MirType, StatesTakeConsecutiveGenerations) {
  Ty::state a = Ty::create();
  // `b` is made right after `a`, so it takes the next generation whatever the argument given to
  // `create`.
  Ty::state b = Ty::create(4);
  EXPECT_GE(Ty::generation(a), 0);
  EXPECT_EQ(Ty::generation(b), Ty::generation(a) + 1);
  // The dummy state has no table and a fixed generation of -42.
  EXPECT_EQ(Ty::generation(Ty::dummy), -42);
  EXPECT_EQ(Ty::dummy.tbl, nullptr);
  // A node built in `b` carries `b`'s generation.
  EXPECT_EQ(tcon(b, "int")->generation, Ty::generation(b));
}

TEST_F(MirType, HashConsingWithinAState) {
  Ty::state st = Ty::create();
  Ty::t l1 = tcon(st, "list", {tcon(st, "int")});
  Ty::t l2 = tcon(st, "list", {tcon(st, "int")});
  EXPECT_TRUE(l1.same(l2));
  EXPECT_FALSE(tcon(st, "list", {tcon(st, "bool")}).same(l1));
  // `l1` and `l2` are one node, so swapping them gives identical arguments and the same arrow.
  EXPECT_TRUE(tarrow(st, l1, l2).same(tarrow(st, l2, l1)));
  EXPECT_TRUE(tvar(st, "a").same(tvar(st, "a")));
  EXPECT_TRUE(ttuple(st, {}).same(ttuple(st, {})));
  EXPECT_FALSE(ttuple(st, {}).same(ttuple(st, {l1})));

  // The dummy state shares nothing, but its types are equal structurally.
  Ty::t d1 = tcon(Ty::dummy, "list", {tcon(Ty::dummy, "int")});
  Ty::t d2 = tcon(Ty::dummy, "list", {tcon(Ty::dummy, "int")});
  // With no table in the dummy state, each build makes a new node; `equal` still holds, even
  // against `l1` from a real state, because it falls back to structure.
  EXPECT_FALSE(d1.same(d2));
  EXPECT_EQ(d1->generation, -42);
  EXPECT_TRUE(Ty::equal(d1, d2));
  EXPECT_TRUE(Ty::equal(d1, l1));
  EXPECT_FALSE(Ty::equal(d1, tcon(Ty::dummy, "list", {tcon(Ty::dummy, "bool")})));
}

TEST_F(MirType, EqualityIsByPointerWithinARealState) {
  Ty::state st = Ty::create();
  Ty::state other = Ty::create();
  Ty::t a = tcon(st, "int");
  // A record of the same state and view that did not come from the table.
  const Ty::node stray_node{a->view, st.generation};
  Ty::t stray(&stray_node);
  EXPECT_FALSE(Ty::equal(a, stray));
  EXPECT_EQ(Ty::compare(a, stray), 0);
  Ty::t b = tcon(other, "int");
  // Across two states, `equal`, `hash` and `compare` all go by structure.
  EXPECT_TRUE(Ty::equal(a, b));
  EXPECT_EQ(Ty::hash(a), Ty::hash(b));
  EXPECT_EQ(Ty::compare(a, b), 0);
  EXPECT_EQ(Ty::compare(a, a), 0);
  EXPECT_NE(Ty::compare(a, tcon(other, "bool")), 0);
  EXPECT_EQ(Ty::compare(tcon(st, "a"), tcon(st, "b")), -Ty::compare(tcon(st, "b"), tcon(st, "a")));
}

// `make` finds the earlier type whatever state the parts of either come from.
TEST_F(MirType, MakeFindsTheEarlierTypeWhateverStateItsPartsComeFrom) {
  // The worked example: parts of the dummy state, in a term state's type state.
  Tm::state s = Tm::create();
  // The outer type is built in the term state's own type state from dummy parts; the second build
  // must find the node the first one stored.
  EXPECT_TRUE(Ty::equal(tcon(s.ty_st, "list", {tcon(Ty::dummy, "int")}),
                        tcon(s.ty_st, "list", {tcon(Ty::dummy, "int")})));

  Ty::state other = Ty::create();
  using Part = std::function<Ty::t(const Ty::state&)>;
  struct Case {
    const char* what;
    Part part;
  };
  const Case cases[] = {
      {"own", [](const Ty::state& st) { return tcon(st, "int"); }},
      {"dummy", [](const Ty::state&) { return tcon(Ty::dummy, "int"); }},
      {"other state", [&](const Ty::state&) { return tcon(other, "int"); }},
      {"nested, mixed",
       [&](const Ty::state&) { return tcon(Ty::dummy, "pair", {tcon(other, "a"), tcon(Ty::dummy, "b")}); }},
  };
  // For each ordered pair of part kinds, the type is stored with the first kind and rebuilt with
  // the second. It must be the very same node exactly when the parts are equal: "own then dummy"
  // both give `int` and so find the stored node, while "own then nested, mixed" does not.
  for (const Case& first : cases) {
    Ty::state st = Ty::create();
    // `first.part` is called twice; for "dummy" that gives two distinct nodes, yet the table holds
    // the type once.
    Ty::t stored = tarrow(st, first.part(st), tcon(st, "list", {first.part(st)}));
    for (const Case& again : cases) {
      SCOPED_TRACE(std::string(first.what) + " then " + again.what);
      Ty::t x = tarrow(st, again.part(st), tcon(st, "list", {again.part(st)}));
      EXPECT_EQ(x.same(stored), Ty::equal(first.part(st), again.part(st)));
      EXPECT_EQ(Ty::equal(x, stored), Ty::equal(first.part(st), again.part(st)));
    }
  }
  // Unequal parts still make unequal types.
  Ty::state st = Ty::create();
  EXPECT_FALSE(tcon(st, "list", {tcon(Ty::dummy, "int")}).same(tcon(st, "list", {tcon(Ty::dummy, "bool")})));
  EXPECT_FALSE(tcon(st, "l", {tcon(Ty::dummy, "a", {tcon(other, "b")})})
                   .same(tcon(st, "l", {tcon(Ty::dummy, "a", {tcon(other, "c")})})));
}

// A long chain of equal layers: each level is its own type, found again when
// rebuilt from dummy parts, and no two levels share the table's hash (which
// the depth-limited `hash` would give them).
TEST_F(MirType, ALongChainOfEqualLayersRebuiltFromDummyParts) {
  // 20000 levels is deep enough that any recursion over the chain in `make` or hashing would be
  // tested for depth.
  constexpr int n = 20000;
  Ty::state st = Ty::create();
  std::vector<Ty::t> levels;
  Ty::t x = tcon(st, "int");
  for (int i = 0; i < n; ++i) levels.push_back(x = tarrow(st, tcon(Ty::dummy, "int"), x));
  // The table size is taken once all levels are built; rebuilding them from dummy parts must add
  // no entry.
  const std::size_t size = st.tbl->size();
  Ty::t y = tcon(Ty::dummy, "int");
  for (int i = 0; i < n; ++i) {
    // At i = 0 this builds `int -> int` from dummy parts, which must be `levels[0]`; each later
    // step wraps the previous rebuilt level.
    y = tarrow(st, tcon(Ty::dummy, "int"), y);
    ASSERT_TRUE(y.same(levels[static_cast<std::size_t>(i)])) << i;
  }
  EXPECT_EQ(st.tbl->size(), size);
  std::set<std::uint64_t> hashes;
  // The per-node merkle hash covers the whole type, so all 20000 levels differ.
  for (const Ty::t& l : levels) hashes.insert(l->merkle.hash());
  EXPECT_EQ(hashes.size(), levels.size());
  // `Ty::hash` stops a few layers down, and levels 100 and 200 look alike that far, so they
  // collide.
  EXPECT_EQ(Ty::hash(levels[100]), Ty::hash(levels[200]));
  // A whole chain of another state, under one new layer, finds the stored one too.
  Ty::state other = Ty::create();
  Ty::t z = tcon(other, "int");
  for (int i = 0; i + 1 < 1000; ++i) z = tarrow(other, tcon(other, "int"), z);
  EXPECT_TRUE(tarrow(st, tcon(st, "int"), z).same(levels[999]));
}

TEST_F(MirType, HashLooksTwoLayersDeep) {
  Ty::state st = Ty::create();
  auto nest = [&](const std::string& leaf) {
    return tcon(st, "l1", {tcon(st, "l2", {tcon(st, "l3", {tcon(st, leaf)})})});
  };
  EXPECT_EQ(Ty::hash(nest("int")), Ty::hash(nest("bool")));
  EXPECT_NE(Ty::hash(tcon(st, "l1", {tcon(st, "l2", {tcon(st, "int")})})),
            Ty::hash(tcon(st, "l1", {tcon(st, "l2", {tcon(st, "bool")})})));
  EXPECT_GE(Ty::hash(nest("int")), 0);
}

TEST_F(MirType, ReaderNeedsAStateAndUsesTheLastOneAttached) {
  Ty::state st = Ty::create();
  std::string bytes = encode_ty(tcon(st, "list", {tcon(st, "int")}));
  // With no state attached, reading fails before any node is built.
  EXPECT_EQ(failure_of([&] { decode_ty(bytes, nullptr); }), "Failure: MIR type: no state in the decoder");
  Ty::state first = Ty::create();
  Ty::state second = Ty::create();
  Ty::t got = D::decode_string(
      [&](D::t& d) {
        Ty::add_to_dec(d, first);
        Ty::add_to_dec(d, second);
      },
      [](D::t& d, D::offset o) { return Ty::of_braxel(d, o); }, bytes);
  // Both states are attached and the one added last is used; `first` ends with an empty table.
  EXPECT_EQ(got->generation, second.generation);
  EXPECT_TRUE(got.same(tcon(second, "list", {tcon(second, "int")})));
  EXPECT_EQ(first.tbl->size(), 0u);
}

TEST_F(MirType, RepeatedTypesAreWrittenOnceAndReadAsOneNode) {
  Ty::state st = Ty::create();
  Ty::t big = tcon(st, "a_rather_long_type_name", {tcon(st, "int")});
  Ty::t pair = ttuple(st, {big, big, tcon(st, "a_rather_long_type_name", {tcon(st, "int")})});
  std::string bytes = encode_ty(pair);
  // All three tuple items are one hash-consed node, so the long name is written once and the other
  // items point to it.
  EXPECT_EQ(count(bytes, "a_rather_long_type_name"), 1u);
  Ty::state rd = Ty::create();
  Ty::t back = decode_ty(bytes, &rd);
  // Index 2 of the view's variant is taken here as the tuple case.
  const auto& tup = std::get<2>(static_cast<const Ty::view::variant&>(back->view));
  ASSERT_EQ(tup.ts.size(), 3u);
  EXPECT_TRUE(tup.ts[0].same(tup.ts[1]));
  EXPECT_TRUE(tup.ts[0].same(tup.ts[2]));
  EXPECT_TRUE(Ty::equal(back, pair));

  // Equal types written in full at two offsets are merged by hash-consing.
  std::string two = raw([&](E::t& e) {
    // `big` is written twice in full at two offsets, once through the implementation writer and
    // once through its serialised view, so the writer's sharing cannot merge them.
    Imm x = Ty::to_braxel_impl(e, big);
    E::t fresh = E::create();
    (void)fresh;
    Imm y = Ty::ser_to_braxel(e, Ty::ser{big->view});
    return E::list(e, {x, y});
  });
  auto both = D::decode_string(
      [&](D::t& d) { Ty::add_to_dec(d, rd); },
      [](D::t& d, D::offset o) { return D::list_of([](D::t& dd, D::offset oo) { return Ty::of_braxel(dd, oo); }, d, o); },
      two);
  ASSERT_EQ(both.size(), 2u);
  // Reading both into `rd` gives one node, because the table finds the second copy.
  EXPECT_TRUE(both[0].same(both[1]));
}

TEST_F(MirType, PrintsRecordsWithGenerations) {
  Ty::state st = Ty::create();
  Ty::t ty = tcon(st, "list", {tcon(st, "int")});
  std::string g = std::to_string(st.generation);
  // A record shows its view and the generation of its state.
  EXPECT_EQ(Ty::show(tcon(st, "int")), "{ view = (Constr (int, [])); generation = " + g + " }");
  std::string s = Ty::show(ty);
  // Both the list and its `int` argument print as records, each with the generation.
  EXPECT_EQ(count(s, "generation = " + g), 2u) << s;
  EXPECT_EQ(s.rfind("{ view =", 0), 0u) << s;
  // Each dummy node prints its generation of -42, the nested records broken over lines.
  EXPECT_EQ(Ty::show(tarrow(Ty::dummy, tvar(Ty::dummy, "a"), tvar(Ty::dummy, "a"))),
            "{ view =\n  (Arrow ((), { view = (Var a); generation = -42 },\n"
            "     { view = (Var a); generation = -42 }));\n  generation = -42 }");
  // The serialised form prints only the view, with no generation.
  EXPECT_EQ(Ty::show_ser(Ty::ser_of_ty(tcon(Ty::dummy, "int"))), "{ Type.Build_.view = (Constr (int, [])) }");
}

TEST_F(MirType, TransferRebuildsInTheTargetState) {
  Ty::state a = Ty::create();
  Ty::state b = Ty::create();
  Ty::t x = tarrow(a, tcon(a, "int"), tcon(a, "list", {tcon(a, "int")}));
  // Transferring into the state a node already belongs to gives back that node.
  EXPECT_TRUE(Ty::transfer(a, x).same(x));
  Ty::t y = Ty::transfer(b, x);
  EXPECT_EQ(y->generation, b.generation);
  EXPECT_TRUE(Ty::belongs(b, y));
  EXPECT_FALSE(Ty::belongs(a, y));
  EXPECT_TRUE(Ty::equal(x, y));
  // The transferred type is the node that `b`'s table holds for the same structure.
  EXPECT_TRUE(y.same(tarrow(b, tcon(b, "int"), tcon(b, "list", {tcon(b, "int")}))));
}

TEST_F(MirType, ReaderFailures) {
  Ty::state st = Ty::create();
  auto dec = [&](const std::string& b) { return failure_of([&] { decode_ty(b, &st); }); };
  // A label that is not null.
  std::string bad_label = raw([&](E::t& e) {
    Imm a = Ty::to_braxel(e, tcon(st, "int"));
    // Constructor 1 is the arrow, as in the cycle test below, whose first field must be null; an
    // integer there is refused.
    return E::cstor(e, 1, {orvanekit::braxel::Immediate::int64(1), a, a});
  });
  EXPECT_EQ(dec(bad_label).rfind("Braxel: Braxel: decode: expected null at offset=0x", 0), 0u) << dec(bad_label);
  // A shape that is not a view.
  std::string not_view = raw([&](E::t& e) { return E::cstor(e, 7, {orvanekit::braxel::Immediate::int64(1)}); });
  EXPECT_EQ(dec(not_view).rfind("Braxel: expected value of type view (defined in at File \"src/core/ty_view\"", 0), 0u)
      << dec(not_view);
}

TEST_F(MirType, ACycleEndsInACleanError) {
  // An arrow whose argument points back at the arrow itself.
  std::string bytes = raw([&](E::t& e) {
    // The constructor is written at `start`, so both pointers lead back to the arrow itself,
    // making an endless chain for the reader.
    orvanekit::braxel::Types::offset start = E::current_offset(e);
    Imm self = orvanekit::braxel::Immediate::pointer(start);
    return E::cstor(e, 1, {orvanekit::braxel::Immediate::null, self, self});
  });
  Ty::state st = Ty::create();
  std::string m = failure_of([&] {
    // The depth limit bounds the reader's recursion; stack overflow, a braxel error or an invalid
    // argument are all accepted as ways to stop.
    orvanekit::common::Scoped_depth_limit lim(5000);
    decode_ty(bytes, &st);
  });
  EXPECT_TRUE(m == "Stack_overflow" || m.rfind("Braxel: ", 0) == 0 || m.rfind("Exn: Invalid_argument", 0) == 0) << m;
}

TEST_F(MirType, DeepTypesAreReleasedIteratively) {
  Ty::state st = Ty::create();
  Ty::t x = tcon(st, "int");
  for (int i = 0; i < 300000; ++i) x = tcon(Ty::dummy, "list", {x});
  x = tcon(st, "int");  // the dummy chain goes here, one node at a time
  SUCCEED();
}

}  // namespace
