#include "api/mir/term.hpp"
#include "api/mir/term_reference.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/common/sanitizers.hpp"
#include "kit/common/stack.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"

namespace {

using namespace mir_test;
namespace I = orvanekit::braxel::Immediate;
namespace SA = orvanex::api::Sub_anchor;
using MirTerm = mir_test::Mir_suite;

std::string encode_term(const Tm::t& x) {
  return E::encode_to_string([](E::t& e, const Tm::t& y) { return Tm::to_braxel(e, y); }, x);
}

Tm::t decode_term(const std::string& bytes, const Tm::state* st) {
  return D::decode_string(
      [&](D::t& d) {
        if (st) Tm::add_to_dec(d, *st);
      },
      [](D::t& d, D::offset o) { return Tm::of_braxel(d, o); }, bytes);
}

std::size_t count(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

SA::t anchor(const char* file, std::int64_t n) { return SA::t{SA::fname(file), n}; }

const Tm::V::view::variant& alt(const Tm::t& x) { return static_cast<const Tm::V::view::variant&>(x->view); }

TEST_F(MirTerm, StatesCountGenerationsApartFromTypeStates) {
  Tm::state a = Tm::create();
  Ty::state mid = Ty::create();
  Tm::state b = Tm::create();
  EXPECT_EQ(mid.generation, a.ty_st.generation + 1);
  EXPECT_EQ(b.generation, a.generation + 1);
  EXPECT_EQ(b.ty_st.generation, mid.generation + 1);
  EXPECT_EQ(Tm::generation(Tm::dummy), -42);
  EXPECT_EQ(Tm::dummy.ty_st.generation, -42);
  EXPECT_EQ(Tm::dummy.tbl, nullptr);
}

TEST_F(MirTerm, HashConsingAndEquality) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Tm::t one = zconst(st, 1, int_);
  EXPECT_TRUE(one.same(zconst(st, 1, int_)));
  EXPECT_FALSE(one.same(zconst(st, 2, int_)));
  Tm::t pair = tuple(st, {one, one}, ttuple(st.ty_st, {int_, int_}));
  EXPECT_TRUE(pair.same(tuple(st, {zconst(st, 1, int_), one}, ttuple(st.ty_st, {int_, int_}))));

  // The sub-anchor is part of a term's identity.
  Tm::t with_a = Tm::set_sub_anchor(st, one, anchor("a.iml", 3));
  EXPECT_FALSE(with_a.same(one));
  EXPECT_FALSE(Tm::equal(with_a, one));
  EXPECT_TRUE(with_a.same(Tm::set_sub_anchor(st, one, anchor("a.iml", 3))));
  EXPECT_FALSE(Tm::equal(with_a, Tm::set_sub_anchor(st, one, anchor("a.iml", 4))));

  // -0.0 and 0.0 stay two terms in one state; the generic equality still finds them equal.
  Tm::t pz = fconst(st, 0.0, int_);
  Tm::t nz = fconst(st, -0.0, int_);
  EXPECT_FALSE(pz.same(nz));

  // The dummy state builds a new record each time; equality is then structural.
  Ty::t dint = tcon(Ty::dummy, "int");
  Tm::t d1 = zconst(Tm::dummy, 1, dint);
  Tm::t d2 = zconst(Tm::dummy, 1, dint);
  EXPECT_FALSE(d1.same(d2));
  EXPECT_EQ(d1->generation, -42);
  EXPECT_TRUE(Tm::equal(d1, d2));
  EXPECT_TRUE(Tm::equal(d1, one));
  EXPECT_EQ(Tm::hash(d1), Tm::hash(one));

  // A stray record of a real state is unequal to the stored one.
  const Tm::node stray_node{one->view, one->ty, static_cast<std::int32_t>(st.generation), std::nullopt};
  Tm::t stray(&stray_node);
  EXPECT_FALSE(Tm::equal(stray, one));
  // The same terms in two states are equal and hash alike.
  Tm::state other = Tm::create();
  Tm::t one2 = zconst(other, 1, tcon(other.ty_st, "int"));
  EXPECT_TRUE(Tm::equal(one, one2));
  EXPECT_EQ(Tm::hash(one), Tm::hash(one2));
  EXPECT_EQ(Tm::compare(one, one), 0);
  EXPECT_NE(Tm::compare(one, one2), 0);  // the generation takes part in the order
  EXPECT_LT(Tm::compare(one, zconst(st, 2, int_)), 0);
}

TEST_F(MirTerm, SetSubAnchorAndBelongs) {
  Tm::state a = Tm::create();
  Tm::state b = Tm::create();
  Tm::t x = zconst(a, 5, tcon(a.ty_st, "int"));
  Tm::t y = Tm::set_sub_anchor(b, x, anchor("f.iml", 1));
  EXPECT_EQ(y->generation, b.generation);
  ASSERT_TRUE(y->sub_anchor.has_value());
  EXPECT_EQ(y->sub_anchor->anchor, 1);
  EXPECT_TRUE(Tm::belongs(a, x));
  EXPECT_FALSE(Tm::belongs(b, x));
}

TEST_F(MirTerm, ReaderNeedsATermState) {
  Tm::state st = Tm::create();
  std::string bytes = encode_term(zconst(st, 1, tcon(st.ty_st, "int")));
  EXPECT_EQ(failure_of([&] { decode_term(bytes, nullptr); }), "Failure: MIR term: no state in the decoder");
  // A term state without a type state fails in the type reader.
  std::string m = failure_of([&] {
    D::decode_string([&](D::t& d) { D::hmap_set(d, Tm::key(), st); },
                     [](D::t& d, D::offset o) { return Tm::of_braxel(d, o); }, bytes);
  });
  EXPECT_EQ(m, "Failure: MIR type: no state in the decoder");
}

TEST_F(MirTerm, IntakeStatesPutTypesInTheSeparateTypeState) {
  Tm::state w = Tm::create();
  Ty::t int_ = tcon(w.ty_st, "int");
  std::string bytes = encode_term(tuple(w, {zconst(w, 1, int_)}, ttuple(w.ty_st, {int_})));
  Tm::state st = Tm::create();
  Ty::state tys = Ty::create();
  Tm::t back = D::decode_string(
      [&](D::t& d) {
        Tm::add_to_dec(d, st);
        Ty::add_to_dec(d, tys);
      },
      [](D::t& d, D::offset o) { return Tm::of_braxel(d, o); }, bytes);
  EXPECT_EQ(back->generation, st.generation);
  EXPECT_EQ(back->ty->generation, tys.generation);
  EXPECT_EQ(st.ty_st.tbl->size(), 0u);
  // Such a term cannot be transferred into its own state: its type lives elsewhere.
  EXPECT_EQ(failure_of([&] { Tm::transfer(st, back); }),
            "Assert: File \"src/lib/mir/term\", line 309, characters 6-12: Assertion failed");
}

TEST_F(MirTerm, RepeatedTermsAreWrittenOnceAndReadAsOneNode) {
  Tm::state st = Tm::create();
  Ty::t s_ty = tcon(st.ty_st, "string");
  auto str = [&](const Tm::state& s, const Ty::t& ty) {
    return Tm::make(s, Tm::V::view{Tm::V::Const{Cst::t{Cst::Const_string{"a string longer than twenty bytes"}}}}, ty);
  };
  Tm::t x = str(st, s_ty);
  Tm::t p = tuple(st, {x, x}, ttuple(st.ty_st, {s_ty, s_ty}));
  std::string bytes = encode_term(p);
  EXPECT_EQ(count(bytes, "a string longer"), 1u);
  Tm::state rd = Tm::create();
  Tm::t back = decode_term(bytes, &rd);
  const auto& l = std::get<8>(alt(back)).l;
  ASSERT_EQ(l.size(), 2u);
  EXPECT_TRUE(l[0].same(l[1]));
  EXPECT_TRUE(Tm::equal(back, p));

  // Dummy terms are written at every use (their constant still shares its string).
  Ty::t ds = tcon(Ty::dummy, "string");
  Tm::t dx = str(Tm::dummy, ds);
  Tm::t dp = tuple(Tm::dummy, {dx, dx}, ttuple(Ty::dummy, {ds, ds}));
  std::string dbytes = encode_term(dp);
  EXPECT_GT(dbytes.size(), bytes.size());
  Tm::t dback = decode_term(dbytes, &rd);
  const auto& dl = std::get<8>(alt(dback)).l;
  EXPECT_TRUE(dl[0].same(dl[1]));  // merged again by hash-consing on reading
  EXPECT_TRUE(dl[0].same(l[0]));

  // Two equal terms written in full at different offsets are one node.
  std::string two = raw([&](E::t& e) {
    Imm a = Tm::to_braxel_impl(e, x);
    Imm b = Tm::ser_to_braxel(e, Tm::ser_of_term(x));
    return E::list(e, {a, b});
  });
  Tm::state rd2 = Tm::create();
  auto both = D::decode_string(
      [&](D::t& d) { Tm::add_to_dec(d, rd2); },
      [](D::t& d, D::offset o) { return D::list_of([](D::t& dd, D::offset oo) { return Tm::of_braxel(dd, oo); }, d, o); },
      two);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_TRUE(both[0].same(both[1]));
}

TEST_F(MirTerm, AConstantReadWithItsTermIsKeptOnceInTheTerm) {
  // Two terms of different types over one constant written once.
  Ty::t int_ = tcon(Ty::dummy, "int");
  Ty::t nat = tcon(Ty::dummy, "nat");
  const Cst::t big{Cst::Const_z{mpz_class("123456789012345678901234567890")}};
  D::offset const_off = -1;
  std::string bytes = raw([&](E::t& e) {
    Imm c = Cst::to_braxel(e, big);
    const_off = std::get<I::Pointer>(c).off;
    Imm view = E::cstor(e, 0, {c});
    Imm a = E::array(e, {view, Ty::to_braxel(e, int_), I::null});
    Imm b = E::array(e, {view, Ty::to_braxel(e, nat), I::null});
    return E::list(e, {a, b});
  });
  Tm::state rd = Tm::create();
  auto d = D::of_string(bytes);
  Tm::add_to_dec(d, rd);
  auto both = D::list_of([](D::t& dd, D::offset o) { return Tm::of_braxel(dd, o); }, d,
                         D::deref_rec(d, D::get_entrypoint(d)));
  ASSERT_EQ(both.size(), 2u);
  const Cst::t& first = std::get<0>(alt(both[0])).c;
  EXPECT_TRUE(Cst::equal(first, big));
  EXPECT_TRUE(Cst::equal(std::get<0>(alt(both[1])).c, big));
  // The decoder's entry for the constant is the first term's own copy, and a
  // later read of it is a free hit.
  const D::t::Cache::Entry* e = d.cache.find(const_off);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->key(), Cst::cache_key_id());
  EXPECT_EQ(e->value, static_cast<const void*>(&first));
  const std::int64_t before = d.work_left();
  EXPECT_TRUE(Cst::equal(Cst::of_braxel(d, const_off), big));
  EXPECT_EQ(d.work_left(), before);
}

TEST_F(MirTerm, SubAnchorLayout) {
  Tm::state st = Tm::create();
  Tm::t x = zconst(st, 7, tcon(st.ty_st, "int"));
  auto third_item = [&](const Tm::t& y) {
    std::string b = encode_term(y);
    auto d = D::of_string(b);
    D::cursor c = D::array(d, D::deref_rec(d, D::get_entrypoint(d)));
    EXPECT_EQ(c.num_items, 3);
    D::consume(c);
    D::consume(c);
    return D::read(d, c.off);
  };
  EXPECT_TRUE(std::holds_alternative<D::Null>(third_item(x)));
  auto v = third_item(Tm::set_sub_anchor(st, x, anchor("a.iml", 9)));
  ASSERT_TRUE(std::holds_alternative<D::Array>(v));
  EXPECT_EQ(std::get<D::Array>(v).c.num_items, 1);
  Tm::state rd = Tm::create();
  Tm::t back = decode_term(encode_term(Tm::set_sub_anchor(st, x, anchor("a.iml", 9))), &rd);
  ASSERT_TRUE(back->sub_anchor);
  EXPECT_EQ(std::string(back->sub_anchor->fname), "a.iml");
  EXPECT_EQ(back->sub_anchor->anchor, 9);
}

TEST_F(MirTerm, PrintsRecords) {
  Tm::state st = Tm::create();
  Tm::t x = zconst(Tm::dummy, 1, tcon(Ty::dummy, "int"));
  EXPECT_EQ(Tm::show(x),
            "{ view = (Const 1); ty = { view = (Constr (int, [])); generation = -42 };\n"
            "  generation = -42; sub_anchor = None }");
  std::string s = Tm::show(Tm::set_sub_anchor(st, x, anchor("a.iml", 2)));
  EXPECT_NE(s.find("generation = " + std::to_string(st.generation) + ";"), std::string::npos) << s;
  EXPECT_NE(s.find("sub_anchor = (Some "), std::string::npos) << s;
  EXPECT_EQ(Tm::show_ser(Tm::ser_of_term(x)).rfind("{ Term.Build_.view = (Const 1);", 0), 0u);
  // The view printer with the term printer for sub-terms.
  Tm::t tup = tuple(Tm::dummy, {}, ttuple(Ty::dummy, {}));
  EXPECT_EQ(Tm::show_view(Tm::pp, Ty::pp, tup->view), "Tuple {l = []}");
  EXPECT_EQ(orvanekit::pp::show([](orvanekit::pp::Formatter& f, const Tm::V::view& v) { Tm::pp_view(Ty::pp, f, v); },
                                tup->view),
            "Tuple {l = []}");
}

TEST_F(MirTerm, Transfer) {
  Tm::state a = Tm::create();
  Tm::state b = Tm::create();
  Ty::t int_ = tcon(a.ty_st, "int");
  Tm::t one = Tm::set_sub_anchor(a, zconst(a, 1, int_), anchor("x.iml", 1));
  Tm::t p = tuple(a, {one, one}, ttuple(a.ty_st, {int_, int_}));
  EXPECT_TRUE(Tm::transfer(a, p).same(p));
  Tm::t q = Tm::transfer(b, p);
  EXPECT_EQ(q->generation, b.generation);
  EXPECT_EQ(q->ty->generation, b.ty_st.generation);
  const auto& l = std::get<8>(alt(q)).l;
  EXPECT_TRUE(l[0].same(l[1]));
  EXPECT_FALSE(l[0]->sub_anchor.has_value());
  EXPECT_TRUE(Tm::belongs(b, q));
  EXPECT_FALSE(Tm::belongs(a, q));
}

// `make` finds the earlier term whatever state the parts of either come from.
TEST_F(MirTerm, MakeFindsTheEarlierTermWhateverStateItsPartsComeFrom) {
  // The worked example: a term given a sub-anchor in one state, written and read back in another, is the term
  // given the same sub-anchor there, whichever is made first.
  Tm::state a = Tm::create();
  Tm::t one = zconst(a, 1, tcon(a.ty_st, "int"));
  const SA::t sa = anchor("f.iml", 7);
  for (bool read_first : {true, false}) {
    Tm::state c = Tm::create();
    std::string bytes = encode_term(Tm::set_sub_anchor(a, one, sa));
    std::optional<Tm::t> back;
    if (read_first) back = decode_term(bytes, &c);
    Tm::t set = Tm::set_sub_anchor(c, one, sa);
    if (!read_first) back = decode_term(bytes, &c);
    EXPECT_TRUE(Tm::equal(*back, set)) << read_first;
    EXPECT_TRUE(back->same(set)) << read_first;
  }

  // Elements and types of the state itself, of another state and of the dummy state, in any order.
  Tm::state other = Tm::create();
  struct Part {
    const char* what;
    bool nested;  // the one value that differs from the others
    std::function<Tm::t(const Tm::state&)> make;
  };
  const Part parts[] = {
      {"own", false, [](const Tm::state& st) { return zconst(st, 1, tcon(st.ty_st, "int")); }},
      {"dummy", false, [](const Tm::state&) { return zconst(Tm::dummy, 1, tcon(Ty::dummy, "int")); }},
      {"other state", false, [&](const Tm::state&) { return zconst(other, 1, tcon(other.ty_st, "int")); }},
      {"own, other type", false, [&](const Tm::state& st) { return zconst(st, 1, tcon(other.ty_st, "int")); }},
      {"nested dummy", true, [](const Tm::state&) {
         Ty::t dint = tcon(Ty::dummy, "int");
         return tuple(Tm::dummy, {zconst(Tm::dummy, 1, dint)}, ttuple(Ty::dummy, {dint}));
       }},
  };
  auto pair_of = [](const Tm::state& st, const Tm::t& x) {
    return tuple(st, {x, x}, ttuple(Ty::dummy, {x->ty, x->ty}));
  };
  for (const Part& first : parts) {
    Tm::state st = Tm::create();
    Tm::t stored = pair_of(st, first.make(st));
    for (const Part& again : parts) {
      SCOPED_TRACE(std::string(first.what) + " then " + again.what);
      const bool equal_parts = first.nested == again.nested;
      Tm::t x = pair_of(st, again.make(st));
      EXPECT_EQ(x.same(stored), equal_parts);
      EXPECT_EQ(Tm::equal(x, stored), equal_parts);
    }
  }

  // Constants deep inside foreign parts are still told apart by their bits.
  Tm::state st = Tm::create();
  Ty::t dreal = tcon(Ty::dummy, "real");
  auto boxed = [&](const Tm::state& in, double v) {
    return tuple(st, {tuple(in, {fconst(in, v, dreal)}, ttuple(Ty::dummy, {dreal}))}, dreal);
  };
  Tm::t neg = boxed(Tm::dummy, -0.0);
  EXPECT_TRUE(boxed(other, -0.0).same(neg));
  EXPECT_FALSE(boxed(Tm::dummy, 0.0).same(neg));
  EXPECT_FALSE(boxed(other, 0.0).same(neg));
  EXPECT_TRUE(boxed(other, 0.0).same(boxed(Tm::dummy, 0.0)));
}

// A long list of equal elements built from dummy parts: each cell is found
// again when rebuilt, by the reader too, and no two cells share the table's
// hash (which the depth-limited `hash` would give them).
TEST_F(MirTerm, ALongListOfEqualElementsFromDummyParts) {
  Uid::t cons = uid("::"), nil = uid("[]");
  auto build = [&](const Tm::state& st, int n, std::vector<Tm::t>* cells) {
    Ty::t list_ty = tcon(Ty::dummy, "list", {tcon(Ty::dummy, "int")});
    Tm::t l = construct(st, nil, {}, list_ty);
    for (int i = 0; i < n; ++i) {
      l = construct(st, cons, {zconst(Tm::dummy, 7, tcon(Ty::dummy, "int")), l},
                    tcon(Ty::dummy, "list", {tcon(Ty::dummy, "int")}));
      if (cells != nullptr) cells->push_back(l);
    }
    return l;
  };
  constexpr int n = 20000;
  Tm::state st = Tm::create();
  std::vector<Tm::t> cells;
  build(st, n, &cells);
  const std::size_t size = st.tbl->size();
  std::vector<Tm::t> again;
  build(st, n, &again);
  for (std::size_t i = 0; i < cells.size(); ++i) ASSERT_TRUE(again[i].same(cells[i])) << i;
  EXPECT_EQ(st.tbl->size(), size);
  std::set<std::uint64_t> hashes;
  for (const Tm::t& x : cells) hashes.insert(x->merkle.hash());
  EXPECT_EQ(hashes.size(), cells.size());
  EXPECT_EQ(Tm::hash(cells[100]), Tm::hash(cells[200]));

  orvanekit::common::run_with_large_stack([&] {
    // A whole dummy list under one new cell finds the stored cell too.
    Tm::t d = build(Tm::dummy, 1999, nullptr);
    Ty::t list_ty = tcon(Ty::dummy, "list", {tcon(Ty::dummy, "int")});
    EXPECT_TRUE(construct(st, cons, {zconst(Tm::dummy, 7, tcon(Ty::dummy, "int")), d}, list_ty).same(cells[1999]));
    // Read into a state, the list is the one made there from dummy parts, before or after.
    std::string bytes = encode_term(build(Tm::dummy, 2000, nullptr));
    Tm::state rd = Tm::create();
    Tm::t back = decode_term(bytes, &rd);
    EXPECT_TRUE(build(rd, 2000, nullptr).same(back));
    Tm::state rd2 = Tm::create();
    Tm::t made = build(rd2, 2000, nullptr);
    EXPECT_TRUE(decode_term(bytes, &rd2).same(made));
  });
}

TEST_F(MirTerm, ViewLayouts) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Tm::t x = zconst(st, 3, int_);
  Tm::state rd = Tm::create();
  auto roundtrip = [&](Tm::V::view v) { return decode_term(encode_term(Tm::make(st, std::move(v), int_)), &rd); };
  auto head = [&](const Tm::V::view& v) {
    std::string b = encode_term(Tm::make(st, v, int_));
    auto d = D::of_string(b);
    D::cursor c = D::array(d, D::deref_rec(d, D::get_entrypoint(d)));
    return D::read(d, c.off);
  };

  // Tuple [] : constructor 8 with one argument, an empty array.
  auto h = head(Tm::V::view{Tm::V::Tuple{{}}});
  ASSERT_TRUE(std::holds_alternative<D::CstorN>(h));
  EXPECT_EQ(std::get<D::CstorN>(h).idx, 8);
  EXPECT_EQ(std::get<D::CstorN>(h).c.num_items, 1);
  EXPECT_TRUE(std::get<8>(alt(roundtrip(Tm::V::view{Tm::V::Tuple{{}}}))).l.empty());

  // Construct: labels None is null, Some [] a one-item array around an empty array.
  Uid::t c = uid("C");
  auto cons = [&](std::optional<std::vector<Uid::t>> labels) {
    return Tm::V::view{Tm::V::Construct{sym(c, int_), {x}, std::move(labels)}};
  };
  auto hc = std::get<D::CstorN>(head(cons(std::nullopt)));
  EXPECT_EQ(hc.idx, 5);
  EXPECT_EQ(hc.c.num_items, 3);
  EXPECT_FALSE(std::get<5>(alt(roundtrip(cons(std::nullopt)))).labels.has_value());
  auto some_empty = std::get<5>(alt(roundtrip(cons(std::vector<Uid::t>{})))).labels;
  ASSERT_TRUE(some_empty.has_value());
  EXPECT_TRUE(some_empty->empty());
  auto some_two = std::get<5>(alt(roundtrip(cons(std::vector<Uid::t>{uid("a"), uid("b", 4)})))).labels;
  ASSERT_TRUE(some_two && some_two->size() == 2);
  EXPECT_EQ(Uid::show_full((*some_two)[1]), "b/4");

  // Every form reads back equal.
  Tm::V::view forms[] = {
      Tm::V::view{Tm::V::If{x, x, zconst(st, 4, int_)}},
      Tm::V::view{Tm::V::Apply{x, {x, x}}},
      Tm::V::view{Tm::V::Var{Cm::Var::t_poly<Ty::t>{uid("v", 2), int_}}},
      Tm::V::view{Tm::V::Sym{sym(uid("f", 7), int_, {int_})}},
      Tm::V::view{Tm::V::Destruct{sym(c, int_), -1, x}},
      Tm::V::view{Tm::V::Is_a{sym(c, int_), x}},
      Tm::V::view{Tm::V::Field{sym(uid("fld"), int_), x}},
      Tm::V::view{Tm::V::Tuple_field{2, x}},
      Tm::V::view{Tm::V::Record{{{sym(uid("fld"), int_), x}}, x}},
      Tm::V::view{Tm::V::Record{{}, std::nullopt}},
      Tm::V::view{Tm::V::Case{x, {{sym(c, int_), x}}, std::nullopt}},
      Tm::V::view{Tm::V::Case{x, {}, x}},
      Tm::V::view{Tm::V::Sequence{{x, x}, x}},
  };
  for (const auto& v : forms) {
    Tm::t made = Tm::make(st, v, int_);
    Tm::t back = roundtrip(v);
    EXPECT_TRUE(Tm::equal(made, back)) << Tm::show_view(Tm::pp, Ty::pp, v);
    EXPECT_EQ(alt(back).index(), static_cast<const Tm::V::view::variant&>(v).index());
  }
  EXPECT_EQ(std::get<6>(alt(roundtrip(forms[4]))).i, -1);
}

TEST_F(MirTerm, ViewReaderFailures) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Tm::t x = zconst(st, 3, int_);
  const std::string view_msg =
      "Braxel: expected value of type view (defined in at File \"src/lib/mir/term\", line 7, characters 0-1221), got ";
  // [view; ty; null] with the view built by hand.
  auto term_with = [&](const std::function<Imm(E::t&)>& view) {
    return raw([&](E::t& e) {
      Imm ty = Ty::to_braxel(e, int_);
      Imm v = view(e);
      return E::array(e, {v, ty, I::null});
    });
  };
  Tm::state rd = Tm::create();
  auto dec = [&](const std::string& b) { return failure_of([&] { decode_term(b, &rd); }); };
  auto sub = [&](E::t& e) { return Tm::to_braxel(e, x); };

  EXPECT_EQ(dec(term_with([&](E::t& e) { return E::cstor(e, 1, {sub(e), sub(e)}); })).rfind(view_msg, 0), 0u);
  EXPECT_EQ(dec(term_with([&](E::t&) { return I::t{I::Cstor0{0}}; })).rfind(view_msg, 0), 0u);
  EXPECT_EQ(dec(term_with([&](E::t& e) { return E::cstor(e, 14, {sub(e), sub(e), sub(e)}); })).rfind(view_msg, 0), 0u);
  EXPECT_EQ(dec(term_with([&](E::t&) { return I::int64(3); })).rfind(view_msg, 0), 0u);
  // Four arguments to If: the fourth is ignored.
  EXPECT_EQ(dec(term_with([&](E::t& e) { return E::cstor(e, 1, {sub(e), sub(e), sub(e), sub(e)}); })), "");
  // A record row of three items.
  std::string m = dec(term_with([&](E::t& e) {
    Imm s = orvanex::api::mir::Applied_symbol::to_braxel(e, sym(uid("f"), int_));
    Imm row = E::array(e, {s, sub(e), sub(e)});
    Imm rows = E::array(e, {row});
    return E::cstor(e, 11, {rows, I::null});
  }));
  EXPECT_EQ(m, "Braxel: expected 2-tuple");
  // A string where Destruct's integer belongs.
  m = dec(term_with([&](E::t& e) {
    Imm s = orvanex::api::mir::Applied_symbol::to_braxel(e, sym(uid("f"), int_));
    return E::cstor(e, 6, {s, I::string("x"), sub(e)});
  }));
  EXPECT_EQ(m.rfind("Braxel: Braxel: decode: expected integer at offset=0x", 0), 0u) << m;
  // A bad option.
  m = dec(term_with([&](E::t& e) { return E::cstor(e, 11, {E::array(e, {}), I::bool_(true)}); }));
  EXPECT_EQ(m, "Braxel: expected an option (null or 1-item list)");
  // A term array of two items; one that is not an array.
  EXPECT_EQ(dec(raw([&](E::t& e) {
              Imm ty = Ty::to_braxel(e, int_);
              return E::array(e, {E::cstor(e, 8, {E::array(e, {})}), ty});
            })),
            "Braxel: Braxel: cursor: no more elements");
  EXPECT_EQ(dec(raw([&](E::t&) { return I::int64(1); })).rfind("Braxel: Braxel: decode: expected array at offset=0x", 0),
            0u);
}

// Each form needs its number of arguments: one fewer fails as the view does,
// and with that many the reader goes on to the items (nulls here, which no
// form's first item is).
TEST_F(MirTerm, EachFormNeedsItsArgumentCount) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  const std::string view_msg =
      "Braxel: expected value of type view (defined in at File \"src/lib/mir/term\", line 7, characters 0-1221), got ";
  struct Case {
    const char* form;
    int idx;
    int arity;
  };
  const Case cases[] = {{"Const", 0, 1},  {"If", 1, 3},       {"Apply", 2, 2},       {"Var", 3, 1},
                        {"Sym", 4, 1},    {"Construct", 5, 3}, {"Destruct", 6, 3},    {"Is_a", 7, 2},
                        {"Tuple", 8, 1},  {"Field", 9, 2},     {"Tuple_field", 10, 2}, {"Record", 11, 2},
                        {"Case", 12, 3},  {"Sequence", 13, 2}};
  Tm::state rd = Tm::create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto read_with = [&](int n) {
      std::string bytes = raw([&](E::t& e) {
        Imm ty = Ty::to_braxel(e, int_);
        std::vector<Imm> args(static_cast<std::size_t>(n), I::null);
        Imm v = E::cstor(e, c.idx, std::span<const Imm>(args));
        return E::array(e, {v, ty, I::null});
      });
      return failure_of([&] { decode_term(bytes, &rd); });
    };
    EXPECT_EQ(read_with(c.arity - 1).rfind(view_msg, 0), 0u);
    std::string m = read_with(c.arity);
    EXPECT_NE(m, "");
    EXPECT_NE(m.rfind(view_msg, 0), 0u) << m;
  }
}

TEST_F(MirTerm, ViewHashAndEquality) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Tm::t x = zconst(st, 3, int_);
  auto one = [](const Tm::t&) -> std::int64_t { return 1; };
  namespace Hash = orvanex::api::Hash;
  EXPECT_EQ(Tm::hash_view(one, Tm::V::view{Tm::V::Tuple{{}}}), Hash::combine2(20, 66));
  EXPECT_EQ(Tm::hash_view(one, Tm::V::view{Tm::V::Tuple{{x}}}), Hash::combine2(20, Hash::combine2(66, 1)));
  Tm::V::view va{Tm::V::Var{Cm::Var::t_poly<Ty::t>{uid("v"), int_}}};
  Tm::V::view vb{Tm::V::Var{Cm::Var::t_poly<Ty::t>{uid("v"), tcon(st.ty_st, "bool")}}};
  EXPECT_EQ(Tm::hash_view(one, va), Tm::hash_view(one, vb));
  EXPECT_EQ(Tm::hash_view(one, va), Hash::combine2(10, Uid::hash(uid("v"))));
  auto teq = [](const Tm::t& a, const Tm::t& b) { return Tm::equal(a, b); };
  EXPECT_FALSE(Tm::equal_view(teq, Ty::equal, va, vb));
  EXPECT_TRUE(Tm::equal_view(teq, [](const Ty::t&, const Ty::t&) { return true; }, va, vb));
  // An applied symbol without type arguments.
  auto s = sym(uid("f"), int_);
  EXPECT_EQ(orvanex::api::mir::Applied_symbol::hash(s), Hash::combine2(Uid::hash(uid("f")), 66));
  EXPECT_EQ(Tm::hash_view(one, Tm::V::view{Tm::V::Sym{s}}),
            Hash::combine2(11, orvanex::api::mir::Applied_symbol::hash(s)));
}

// A list of n cons cells "::"(i, rest) ending in "[]".
Tm::t long_list(const Tm::state& st, int n) {
  Ty::t int_ = tcon(st.ty_st, "int");
  Ty::t list_ty = tcon(st.ty_st, "list", {int_});
  Uid::t cons = uid("::"), nil = uid("[]");
  Tm::t l = construct(st, nil, {}, list_ty);
  for (int i = n; i > 0; --i) l = construct(st, cons, {zconst(st, i, int_), l}, list_ty);
  return l;
}

#if ORVANEKIT_ASAN
constexpr int deep_n = 20000;
#else
constexpr int deep_n = 1000000;
#endif

// The bytes of a list of n integers written cell by cell (a writer of its
// own: the codecs' sharing caches are not what is measured here).
std::string raw_list(int n) {
  namespace MA = orvanex::api::mir::Applied_symbol;
  Ty::t int_ = tcon(Ty::dummy, "int");
  Ty::t list_ty = tcon(Ty::dummy, "list", {int_});
  return raw([&](E::t& e) {
    Imm int_i = Ty::to_braxel(e, int_);
    Imm list_i = Ty::to_braxel(e, list_ty);
    Imm cons = MA::to_braxel(e, sym(uid("::"), list_ty));
    Imm nil = MA::to_braxel(e, sym(uid("[]"), list_ty));
    Imm no_args = E::array(e, {});
    Imm nil_view = E::cstor(e, 5, {nil, no_args, I::null});
    Imm tail = E::array(e, {nil_view, list_i, I::null});
    for (int i = n; i > 0; --i) {
      Imm c = Cst::to_braxel(e, Cst::t{Cst::Const_z{mpz_class(i)}});
      Imm head_view = E::cstor(e, 0, {c});
      Imm head = E::array(e, {head_view, int_i, I::null});
      Imm args = E::array(e, {head, tail});
      Imm view = E::cstor(e, 5, {cons, args, I::null});
      tail = E::array(e, {view, list_i, I::null});
    }
    return tail;
  });
}

TEST_F(MirTerm, AMillionLongListDecodes) {
  std::string bytes = raw_list(deep_n);
  Tm::state rd = Tm::create();
  std::optional<Tm::t> back;
  orvanekit::common::run_with_large_stack([&] { back = decode_term(bytes, &rd); });
  // Walk the chain and check the cells.
  int cells = 0;
  Tm::t cur = *back;
  for (;;) {
    const auto& c = std::get<5>(alt(cur));
    if (c.args.empty()) break;
    ++cells;
    const auto& z = std::get<Cst::Const_z>(std::get<0>(alt(c.args[0])).c);
    if (z.z != cells) {
      ADD_FAILURE() << "cell " << cells;
      break;
    }
    cur = c.args[1];
  }
  EXPECT_EQ(cells, deep_n);
  back.reset();  // the state still holds the chain; its destruction is iterative too
}

// Handles stay valid after everything that made them is gone: the decoder,
// the states attached to it, and the states the terms were built in.
TEST_F(MirTerm, HandlesOutliveTheirDecoderAndStates) {
  std::string bytes;
  Tm::t expected = [&] {
    Tm::state st = Tm::create();
    Tm::t l = long_list(st, 2000);
    orvanekit::common::run_with_large_stack([&] { bytes = encode_term(l); });
    return l;
  }();
  Tm::t back = [&] {
    Tm::state rd = Tm::create();
    return decode_term(bytes, &rd);
  }();
  // Fresh states reuse nothing of the ones that went.
  Tm::state later = Tm::create();
  Tm::t noise = long_list(later, 2000);
  EXPECT_FALSE(noise.same(back));
  EXPECT_EQ(back->generation, later.generation - 1);
  bool same = false;
  orvanekit::common::run_with_large_stack([&] { same = Tm::equal(back, expected) && Tm::equal(back, noise); });
  EXPECT_TRUE(same);
  EXPECT_EQ(Tm::hash(back), Tm::hash(expected));
}

TEST_F(MirTerm, ALongListRoundTrips) {
  // Our writer on a long list, then our reader (on the large stack: writing recurses).
  std::string bytes;
  Tm::state st = Tm::create();
  Tm::t l = long_list(st, 20000);
  orvanekit::common::run_with_large_stack([&] { bytes = encode_term(l); });
  Tm::state rd = Tm::create();
  Tm::t back = decode_term(bytes, &rd);
  bool same = false;
  orvanekit::common::run_with_large_stack([&] { same = Tm::equal(back, l); });
  EXPECT_TRUE(same);
}

TEST_F(MirTerm, ListsReadWithoutDeepRecursionOtherNestingHitsTheGuard) {
  // Built, written and compared on the large stack (sanitizer frames are big).
  orvanekit::common::run_with_large_stack([] {
    Tm::state st = Tm::create();
    std::string list_bytes = encode_term(long_list(st, 2000));
    Ty::t int_ = tcon(st.ty_st, "int");
    Tm::t nest = zconst(st, 0, int_);
    for (int i = 0; i < 2000; ++i) nest = tuple(st, {nest}, int_);
    std::string nest_bytes = encode_term(nest);
    Tm::state rd = Tm::create();
    std::optional<Tm::t> back;
    {
      orvanekit::common::Scoped_depth_limit lim(500);
      // A list's cells are walked in a loop: the depth limit is never reached.
      back = decode_term(list_bytes, &rd);
      // Other nesting recurses and ends in a clean Stack_overflow.
      EXPECT_EQ(failure_of([&] { decode_term(nest_bytes, &rd); }), "Stack_overflow");
    }
    EXPECT_TRUE(Tm::equal(*back, long_list(st, 2000)));
  });
}

TEST_F(MirTerm, ListCellsAreCachedByOffset) {
  // Two lists sharing a tail: the shared cells are read once.
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Ty::t lt = tcon(st.ty_st, "list", {int_});
  Tm::t shared = long_list(st, 50);
  Tm::t a = construct(st, uid("::"), {zconst(st, 100, int_), shared}, lt);
  Tm::t b = construct(st, uid("::"), {zconst(st, 200, int_), shared}, lt);
  Tm::t both = tuple(st, {a, b, shared}, int_);
  Tm::state rd = Tm::create();
  Tm::t back = decode_term(encode_term(both), &rd);
  const auto& l = std::get<8>(alt(back)).l;
  const auto& ta = std::get<5>(alt(l[0])).args[1];
  const auto& tb = std::get<5>(alt(l[1])).args[1];
  EXPECT_TRUE(ta.same(tb));
  EXPECT_TRUE(ta.same(l[2]));
  EXPECT_TRUE(Tm::equal(back, both));
}

TEST_F(MirTerm, ListCellsReadIntoOneStateAreItsOwnNodes) {
  // Long enough for the cells to be stored in several batches.
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Ty::t lt = tcon(st.ty_st, "list", {int_});
  Tm::t shared = long_list(st, 10000);
  Tm::t longer = construct(st, uid("::"), {zconst(st, 0, int_), shared}, lt);
  std::string shared_bytes, longer_bytes;
  orvanekit::common::run_with_large_stack([&] {
    shared_bytes = encode_term(shared);
    longer_bytes = encode_term(longer);
  });
  Tm::state rd = Tm::create();
  Tm::t first = decode_term(shared_bytes, &rd);   // every cell new
  Tm::t again = decode_term(shared_bytes, &rd);   // every cell found
  Tm::t above = decode_term(longer_bytes, &rd);   // found up to the new top cell
  EXPECT_TRUE(first.same(again));
  EXPECT_TRUE(std::get<5>(alt(above)).args[1].same(first));
  // Every cell read is the state's node for its value: making it again finds it.
  Tm::t cur = above;
  int cells = 0;
  for (;;) {
    EXPECT_TRUE(Tm::make(rd, cur->view, cur->ty).same(cur)) << "cell " << cells;
    const auto& c = std::get<5>(alt(cur));
    if (c.args.empty()) break;
    cur = c.args[1];
    ++cells;
  }
  EXPECT_EQ(cells, 10001);
}

// A list's elements are looked up in the state one cell late, while the next
// cell is read.  Equal elements written apart are still one node, the
// state's own, and a failure further down leaves each element read made and
// cached, as reading cell by cell would.
TEST_F(MirTerm, ListElementsReadAheadAreTheStatesNodes) {
  namespace MA = orvanex::api::mir::Applied_symbol;
  Ty::t int_ = tcon(Ty::dummy, "int");
  Ty::t list_ty = tcon(Ty::dummy, "list", {int_});
  // Cells of `values` from the top, each head term written in full; the
  // cell at `bad` (if any) has a null where its type belongs.
  auto write = [&](const std::vector<int>& values, int bad, std::vector<D::offset>* heads) {
    return raw([&](E::t& e) {
      Imm int_i = Ty::to_braxel(e, int_);
      Imm list_i = Ty::to_braxel(e, list_ty);
      Imm cons = MA::to_braxel(e, sym(uid("::"), list_ty));
      Imm nil = MA::to_braxel(e, sym(uid("[]"), list_ty));
      Imm tail = E::array(e, {E::cstor(e, 5, {nil, E::array(e, {}), I::null}), list_i, I::null});
      std::vector<D::offset> offs;
      for (int i = static_cast<int>(values.size()); i-- > 0;) {
        Imm c = Cst::to_braxel(e, Cst::t{Cst::Const_z{mpz_class(values[i])}});
        Imm head = E::array(e, {E::cstor(e, 0, {c}), int_i, I::null});
        offs.insert(offs.begin(), std::get<I::Pointer>(head).off);
        Imm view = E::cstor(e, 5, {cons, E::array(e, {head, tail}), I::null});
        tail = E::array(e, {view, i == bad ? I::null : list_i, I::null});
      }
      if (heads) *heads = offs;
      return tail;
    });
  };

  {
    const std::vector<int> values{7, 8, 7, 7, 8, 9};
    std::vector<D::offset> heads;
    std::string bytes = write(values, -1, &heads);
    Tm::state rd = Tm::create();
    Tm::t back = decode_term(bytes, &rd);
    std::vector<Tm::t> got;
    for (Tm::t cur = back;;) {
      const auto& c = std::get<5>(alt(cur));
      if (c.args.empty()) break;
      got.push_back(c.args[0]);
      cur = c.args[1];
    }
    ASSERT_EQ(got.size(), values.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::get<Cst::Const_z>(std::get<0>(alt(got[i])).c).z, values[i]);
      EXPECT_TRUE(Tm::make(rd, got[i]->view, got[i]->ty).same(got[i]));
      for (std::size_t j = 0; j < i; ++j) EXPECT_EQ(got[j].same(got[i]), values[j] == values[i]) << j;
    }
    EXPECT_NE(heads[0], heads[2]);  // written apart, read as one node
  }

  for (int bad : {0, 1, 2}) {
    SCOPED_TRACE(bad);
    std::vector<D::offset> heads;
    std::string bytes = write({4, 5, 6}, bad, &heads);
    Tm::state rd = Tm::create();
    auto d = D::of_string(bytes);
    Tm::add_to_dec(d, rd);
    const D::offset top = D::deref_rec(d, D::get_entrypoint(d));
    std::string m = failure_of([&] { Tm::of_braxel(d, top); });
    EXPECT_EQ(m.rfind("Braxel: expected value of type view (defined in at File \"src/core/ty_view\"", 0), 0u) << m;
    // A cell's type is read once the cells below it are made, as the
    // recursive reading reads it: every head was read, made and cached,
    // whichever cell is bad.
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const D::t::Cache::Entry* e = d.cache.find(heads[static_cast<std::size_t>(i)]);
      ASSERT_NE(e, nullptr);
      ASSERT_NE(e->value, nullptr);
      const std::int64_t before = d.work_left();
      Tm::t x = Tm::of_braxel(d, heads[static_cast<std::size_t>(i)]);
      EXPECT_EQ(d.work_left(), before);  // a cache hit
      EXPECT_EQ(std::get<Cst::Const_z>(std::get<0>(alt(x)).c).z, 4 + i);
      EXPECT_TRUE(Tm::make(rd, x->view, x->ty).same(x));
    }
  }
}

// A symbol given by value is owned by its view until the term is made; the
// stored term's symbol is kept with its state (or the shared arena), and a
// copy of a view then copies a pointer.
TEST_F(MirTerm, ASymbolIsKeptWithTheTermThatHoldsIt) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Tm::V::Sym given{sym(uid("f"), int_)};
  EXPECT_TRUE(given.s.owned());
  Tm::V::Sym copy = given;
  EXPECT_TRUE(copy.s.owned());
  EXPECT_NE(copy.s.get(), given.s.get());
  EXPECT_TRUE(Cm::Applied_symbol::equal_t_poly([](const Ty::t& a, const Ty::t& b) { return Ty::equal(a, b); }, *copy.s,
                                               *given.s));
  for (const Tm::state* in : std::initializer_list<const Tm::state*>{&st, &Tm::dummy}) {
    Tm::t x = Tm::make(*in, Tm::V::view{given}, int_);
    const auto& kept = std::get<Tm::V::Sym>(alt(x)).s;
    EXPECT_FALSE(kept.owned());
    Tm::V::view again = x->view;
    EXPECT_EQ(std::get<Tm::V::Sym>(again).s.get(), kept.get());
    EXPECT_EQ(kept->sym.id.name(), "f");
  }
  EXPECT_TRUE(Tm::make(st, Tm::V::view{given}, int_).same(Tm::make(st, Tm::V::view{copy}, int_)));
}

TEST_F(MirTerm, ArgumentsAreKeptWithTheTermThatHoldsThem) {
  // A caller's list owns its items until the term is made; the stored term's
  // list is kept with the state and borrowed by every copy of its view.
  for (const Tm::state* in : std::initializer_list<const Tm::state*>{nullptr, &Tm::dummy}) {
    Tm::state fresh = Tm::create();
    const Tm::state& st = in != nullptr ? *in : fresh;
    Ty::t int_ = tcon(st.ty_st, "int");
    Tm::t one = zconst(st, 1, int_);
    Tm::t two = zconst(st, 2, int_);
    Tm::V::Construct given{sym(uid("P"), int_), std::vector<Tm::t>{one, two}, std::nullopt};
    EXPECT_TRUE(given.args.owned());
    Tm::V::Construct copy = given;
    EXPECT_TRUE(copy.args.owned());
    EXPECT_NE(copy.args.data(), given.args.data());
    ASSERT_EQ(copy.args.size(), 2u);
    EXPECT_TRUE(copy.args[0].same(one));
    EXPECT_TRUE(copy.args.back().same(two));
    Tm::t x = Tm::make(st, Tm::V::view{given}, int_);
    const auto& kept = std::get<Tm::V::Construct>(alt(x)).args;
    EXPECT_FALSE(kept.owned());
    Tm::V::view again = x->view;
    EXPECT_EQ(std::get<Tm::V::Construct>(again).args.data(), kept.data());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].same(one));
    EXPECT_TRUE(kept[1].same(two));
    // Owned or kept, the same items make the same term.
    EXPECT_TRUE(Tm::equal(x, Tm::make(st, Tm::V::view{copy}, int_)));
    EXPECT_EQ(Tm::hash(x), Tm::hash(Tm::make(st, Tm::V::view{copy}, int_)));
    if (in == nullptr) {
      EXPECT_TRUE(x.same(Tm::make(st, Tm::V::view{copy}, int_)));
    }
    // An empty list holds nothing either way.
    Tm::t none = Tm::make(st, Tm::V::view{Tm::V::Construct{sym(uid("N"), int_), {}, std::nullopt}}, int_);
    EXPECT_TRUE(std::get<Tm::V::Construct>(alt(none)).args.empty());
  }
}

// The cells of a list read as one chain share one kept symbol, and the work
// charged is that of reading every cell's symbol in full: the figures below
// are what the cell-by-cell reader (`Term::Reference`) charges.
TEST_F(MirTerm, ListCellsShareTheirSymbolAndChargeTheWorkOfReadingItEachTime) {
  struct Case {
    int cells;
    std::int64_t list_work, twice_work;  // the list; a pair of the list twice
  };
  for (const Case& c : {Case{1, 119, 142}, Case{2, 170, 193}, Case{3, 221, 244}, Case{10, 487, 510},
                        Case{1000, 38107, 38130}}) {
    SCOPED_TRACE(c.cells);
    Tm::state st = Tm::create();
    Ty::t int_ = tcon(st.ty_st, "int");
    Ty::t lt = tcon(st.ty_st, "list", {int_});
    Tm::t l = construct(st, uid("[]"), {}, lt);
    for (int i = c.cells; i > 0; --i) l = construct(st, uid("::"), {zconst(st, i % 3, int_), l}, lt);
    Tm::t twice = tuple(st, {l, l}, ttuple(st.ty_st, {lt, lt}));
    for (const auto& [term, work] : {std::pair{l, c.list_work}, std::pair{twice, c.twice_work}}) {
      const Tm::t& x = term;
      const std::int64_t want = work;  // a plain variable: lambdas below take it (clang 14 cannot take a binding)
      std::string bytes;
      orvanekit::common::run_with_large_stack([&] { bytes = encode_term(x); });
      Tm::state rd = Tm::create();
      std::int64_t used = -1;
      Tm::t got = D::decode_string([&](D::t& d) { Tm::add_to_dec(d, rd); },
                                   [&](D::t& d, D::offset o) {
                                     const std::int64_t before = d.work_left();
                                     Tm::t r = Tm::of_braxel(d, o);
                                     used = before - d.work_left();
                                     return r;
                                   },
                                   bytes);
      EXPECT_EQ(used, want);
      EXPECT_TRUE(Tm::equal(got, x));
      Tm::state ref = Tm::create();
      orvanekit::common::run_with_large_stack([&] {
        D::decode_string([&](D::t& d) { Tm::add_to_dec(d, ref); },
                         [&](D::t& d, D::offset o) {
                           const std::int64_t before = d.work_left();
                           Tm::t r = Tm::Reference::of_braxel(d, o);
                           EXPECT_EQ(before - d.work_left(), want);
                           return r;
                         },
                         bytes);
      });
    }
    Tm::state rd = Tm::create();
    std::string bytes;
    orvanekit::common::run_with_large_stack([&] { bytes = encode_term(l); });
    const Cm::Applied_symbol::t_poly<Ty::t>* first = nullptr;
    for (Tm::t cur = decode_term(bytes, &rd);;) {
      const auto& cell = std::get<Tm::V::Construct>(alt(cur));
      if (cell.args.empty()) break;
      if (first == nullptr) first = cell.c.get();
      EXPECT_EQ(cell.c.get(), first);
      EXPECT_FALSE(cell.c.owned());
      cur = cell.args[1];
    }
  }
}

// A map as the code generator meets it: `Map.add' m k v` applications whose
// first argument is the rest of the map, down to `Map.const d`.
Tm::t map_chain(const Tm::state& st, int n) {
  Ty::t int_ = tcon(st.ty_st, "int");
  Ty::t map_ty = tcon(st.ty_st, "Map.t", {int_, int_});
  auto sym_term = [&](const char* name) { return Tm::make(st, Tm::V::view{Tm::V::Sym{sym(uid(name), map_ty)}}, map_ty); };
  Tm::t add = sym_term("Map.add'");
  Tm::t m = Tm::make(st, Tm::V::view{Tm::V::Apply{sym_term("Map.const"), {zconst(st, 0, int_)}}}, map_ty);
  for (int i = 1; i <= n; ++i)
    m = Tm::make(st, Tm::V::view{Tm::V::Apply{add, {m, zconst(st, i, int_), zconst(st, -i, int_)}}}, map_ty);
  return m;
}

TEST_F(MirTerm, ApplicationChainsReadWithoutDeepRecursion) {
  orvanekit::common::run_with_large_stack([] {
    Tm::state st = Tm::create();
    Ty::t int_ = tcon(st.ty_st, "int");
    Tm::t m = map_chain(st, 3000);
    // Two maps sharing an inner part, and the inner part itself.
    const Tm::t& inner = std::get<2>(alt(std::get<2>(alt(m)).l[0])).l[0];
    Tm::t other = Tm::make(st, Tm::V::view{Tm::V::Apply{std::get<2>(alt(m)).f, {inner, zconst(st, 7, int_),
                                                                                 zconst(st, 8, int_)}}},
                           m->ty);
    Tm::t all = tuple(st, {m, other, inner}, int_);
    std::string bytes = encode_term(all);
    Tm::state rd = Tm::create();
    std::optional<Tm::t> back;
    {
      orvanekit::common::Scoped_depth_limit lim(100);
      back = decode_term(bytes, &rd);
    }
    EXPECT_TRUE(Tm::equal(*back, all));
    const auto& l = std::get<8>(alt(*back)).l;
    const Tm::t& inner_a = std::get<2>(alt(std::get<2>(alt(l[0])).l[0])).l[0];
    const Tm::t& inner_b = std::get<2>(alt(l[1])).l[0];
    EXPECT_TRUE(inner_a.same(inner_b));  // read once, by its offset
    EXPECT_TRUE(inner_a.same(l[2]));
  });
}

TEST_F(MirTerm, AMillionLongApplicationChainDecodes) {
  // Written by a writer of its own (ours recurses), read on the large stack.
  namespace MA = orvanex::api::mir::Applied_symbol;
  Ty::t int_ = tcon(Ty::dummy, "int");
  Ty::t map_ty = tcon(Ty::dummy, "Map.t", {int_, int_});
  std::string bytes = raw([&](E::t& e) {
    Imm int_i = Ty::to_braxel(e, int_);
    Imm map_i = Ty::to_braxel(e, map_ty);
    auto int_term = [&](long n) {
      Imm c = Cst::to_braxel(e, Cst::t{Cst::Const_z{mpz_class(n)}});
      return E::array(e, {E::cstor(e, 0, {c}), int_i, I::null});
    };
    auto sym_term = [&](const char* name) {
      return E::array(e, {E::cstor(e, 4, {MA::to_braxel(e, sym(uid(name), map_ty))}), map_i, I::null});
    };
    Imm add = sym_term("Map.add'");
    Imm m = E::array(e, {E::cstor(e, 2, {sym_term("Map.const"), E::array(e, {int_term(0)})}), map_i, I::null});
    for (int i = 1; i <= deep_n; ++i)
      m = E::array(e, {E::cstor(e, 2, {add, E::array(e, {m, int_term(i), int_term(-i)})}), map_i, I::null});
    return m;
  });
  Tm::state rd = Tm::create();
  std::optional<Tm::t> back;
  orvanekit::common::run_with_large_stack([&] { back = decode_term(bytes, &rd); });
  int cells = 0;
  const Tm::t* cur = &*back;
  for (;;) {
    const auto& ap = std::get<2>(alt(*cur));
    if (ap.l.size() != 3) break;
    const auto& k = std::get<Cst::Const_z>(std::get<0>(alt(ap.l[1])).c);
    if (k.z != deep_n - cells) {
      ADD_FAILURE() << "cell " << cells;
      break;
    }
    ++cells;
    cur = &ap.l[0];
  }
  EXPECT_EQ(cells, deep_n);
}

// The arguments and cells of a map are looked up one read late too.  A key
// that is the very map below it (read at the offset of a cell not yet
// looked up), keys equal to their values and to other keys are still the
// state's nodes; a failure on the way up leaves what was read made and
// cached.
TEST_F(MirTerm, ApplicationChainTermsReadAheadAreTheStatesNodes) {
  orvanekit::common::run_with_large_stack([] {
    Tm::state st = Tm::create();
    Ty::t int_ = tcon(st.ty_st, "int");
    Tm::t m = map_chain(st, 5);
    const auto& top = std::get<2>(alt(m));
    for (int i = 0; i < 4; ++i) {
      Tm::t k = i % 2 == 0 ? m : zconst(st, i, int_);
      m = Tm::make(st, Tm::V::view{Tm::V::Apply{top.f, {m, k, i == 3 ? k : zconst(st, 1, int_)}}}, m->ty);
    }
    std::string bytes = encode_term(m);
    Tm::state rd = Tm::create();
    Tm::t back = decode_term(bytes, &rd);
    EXPECT_TRUE(Tm::equal(back, m));
    int cells = 0;
    for (const Tm::t* cur = &back;; ++cells) {
      SCOPED_TRACE(cells);
      EXPECT_TRUE(Tm::make(rd, (*cur)->view, (*cur)->ty).same(*cur));
      const auto& ap = std::get<2>(alt(*cur));
      if (ap.l.size() != 3) break;
      for (const Tm::t& a : ap.l) EXPECT_TRUE(Tm::make(rd, a->view, a->ty).same(a));
      if (cells == 0) {
        EXPECT_TRUE(ap.l[1].same(ap.l[2]));
      }
      if (cells == 1 || cells == 3) {
        EXPECT_TRUE(ap.l[1].same(ap.l[0]));
      }
      cur = &ap.l[0];
    }
    EXPECT_EQ(cells, 9);
  });

  namespace MA = orvanex::api::mir::Applied_symbol;
  Ty::t int_ = tcon(Ty::dummy, "int");
  Ty::t map_ty = tcon(Ty::dummy, "Map.t", {int_, int_});
  std::vector<D::offset> maps, keys, values;
  std::string bytes = raw([&](E::t& e) {
    Imm int_i = Ty::to_braxel(e, int_);
    Imm map_i = Ty::to_braxel(e, map_ty);
    auto int_term = [&](long n, std::vector<D::offset>& at) {
      Imm c = Cst::to_braxel(e, Cst::t{Cst::Const_z{mpz_class(n)}});
      Imm x = E::array(e, {E::cstor(e, 0, {c}), int_i, I::null});
      at.push_back(std::get<I::Pointer>(x).off);
      return x;
    };
    auto sym_term = [&](const char* name) {
      return E::array(e, {E::cstor(e, 4, {MA::to_braxel(e, sym(uid(name), map_ty))}), map_i, I::null});
    };
    Imm add = sym_term("Map.add'");
    std::vector<D::offset> unused;
    Imm m = E::array(e, {E::cstor(e, 2, {sym_term("Map.const"), E::array(e, {int_term(0, unused)})}), map_i, I::null});
    for (int i = 1; i <= 3; ++i) {
      Imm k = int_term(i, keys);
      Imm v = int_term(-i, values);
      m = E::array(e, {E::cstor(e, 2, {add, E::array(e, {m, k, v})}), i == 3 ? I::null : map_i, I::null});
      maps.push_back(std::get<I::Pointer>(m).off);
    }
    return m;
  });
  Tm::state rd = Tm::create();
  auto d = D::of_string(bytes);
  Tm::add_to_dec(d, rd);
  std::string m = failure_of([&] { Tm::of_braxel(d, D::deref_rec(d, D::get_entrypoint(d))); });
  EXPECT_EQ(m.rfind("Braxel: expected value of type view (defined in at File \"src/core/ty_view\"", 0), 0u) << m;
  for (const auto& [what, offs] : {std::pair{"maps", maps}, std::pair{"keys", keys}, std::pair{"values", values}}) {
    for (std::size_t i = 0; i < offs.size(); ++i) {
      SCOPED_TRACE(std::string(what) + " " + std::to_string(i));
      const D::t::Cache::Entry* e = d.cache.find(offs[i]);
      if (offs == maps && i == 2) {
        EXPECT_EQ(e, nullptr);  // the cell that failed
        continue;
      }
      ASSERT_NE(e, nullptr);
      ASSERT_NE(e->value, nullptr);
      const std::int64_t before = d.work_left();
      Tm::t x = Tm::of_braxel(d, offs[i]);
      EXPECT_EQ(d.work_left(), before);  // a cache hit
      EXPECT_TRUE(Tm::make(rd, x->view, x->ty).same(x));
    }
  }
}

TEST_F(MirTerm, AnItemPointingBackAtItsOwnTermIsAnError) {
  // A term array whose view item points back at the array's own start.
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  std::string bytes = raw([&](E::t& e) {
    Imm ty = Ty::to_braxel(e, int_);
    orvanekit::braxel::Types::offset at = E::current_offset(e);
    return E::array(e, {I::pointer(at), ty, I::null});
  });
  Tm::state rd = Tm::create();
  std::string m = failure_of([&] { decode_term(bytes, &rd); });
  EXPECT_EQ(m.rfind("Braxel: expected value of type view (defined in at File \"src/lib/mir/term\"", 0), 0u) << m;
}

}  // namespace
