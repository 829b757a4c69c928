// The committed MIR fixtures (written by tests/tools/fixture_mir.py, apart from
// our codecs): our writer produces the same bytes from the same values, and
// the reader decodes them into those values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace mir_test;
namespace M = orvanex::api::mir;
namespace SA = orvanex::api::Sub_anchor;
namespace Rg = orvanex::api::common::Region;
using MirFixtures = mir_test::Mir_suite;

// Fixtures are named by base name; the bytes are read from tests/fixtures/mir in the source tree
// with the .bin suffix added.
std::string fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/mir/" + name + ".bin"); }

// Adapts a writer taking (encoder, value) to the callback encode_to_string expects, returning the
// written bytes as a string.
template <class W, class X>
std::string encode_with(W w, const X& x) {
  return E::encode_to_string([&](E::t& e, const X& y) { return w(e, y); }, x);
}

// Installs a fresh term state and a separate fresh type state on the decoder before the reader
// runs at the root offset, as the intake does, so decoded values never share states with the
// values built here.
template <class R>
auto decode_intake(R r, const std::string& bytes) {
  return D::decode_string(
      [&](D::t& d) {
        Tm::add_to_dec(d, Tm::create());
        Ty::add_to_dec(d, Ty::create());
      },
      [&](D::t& d, D::offset o) { return r(d, o); }, bytes);
}

// The values of fixture_mir.py, built in one state.
struct Values {
  Tm::state st = Tm::create();
  // A reference into st, so it must stay declared after st: members initialise in declaration
  // order.
  const Ty::state& ts = st.ty_st;
  Ty::t int_ = tcon(ts, "int");
  Ty::t bool_ = tcon(ts, "bool");
  Uid::t x = uid("x", 1);
  // The sub-anchor is file demo.iml with anchor 4; the Model test checks that the 4 comes back
  // after decoding.
  SA::t sa{SA::fname("demo.iml"), 4};

  // Builds a fresh model on each call: one constant x/1 bound to 42 of type int, carrying sa,
  // marked representable.
  M::Model::t model() {
    M::Model::t m;
    m.consts.emplace_back(sym(x, int_), Tm::set_sub_anchor(st, zconst(st, 42, int_), sa));
    m.representable = true;
    return m;
  }

  // f/3 takes one int argument x and has two regions: r1 holds x <= 0, the int 1, a meta entry k
  // and a Feasible status with model(); r2 holds 1 <= x, the tuple (x, Mk_point(x, -7)), no meta
  // entries and an Unknown status.
  M::Fun_decomp::t fun_decomp() {
    Ty::t le_ty = tarrow(ts, int_, tarrow(ts, int_, bool_));
    Tm::t le = Tm::make(st, Tm::V::view{Tm::V::Sym{sym(uid("<="), le_ty)}}, le_ty);
    Tm::t xv = var(st, x, int_);
    Ty::t point = tcon(ts, "point");
    Tm::t mk = Tm::make(st, Tm::V::view{Tm::V::Construct{sym(uid("Mk_point"), point), {xv, zconst(st, -7, int_)}, std::nullopt}},
                        point);
    using Reg = Rg::t_poly<Tm::t, Ty::t>;
    Reg r1{{Tm::make(st, Tm::V::view{Tm::V::Apply{le, {xv, zconst(st, 0, int_)}}}, bool_)},
           zconst(st, 1, int_),
           {{"k", Rg::meta<Tm::t>{Rg::Term<Tm::t>{zconst(st, 1, int_)}}}},
           Rg::Feasible<Tm::t, Ty::t>{model()}};
    Reg r2{{Tm::make(st, Tm::V::view{Tm::V::Apply{le, {zconst(st, 1, int_), xv}}}, bool_)},
           tuple(st, {xv, mk}, ttuple(ts, {int_, point})),
           {},
           Rg::Unknown{}};
    return M::Fun_decomp::t{uid("f", 3), {orvanex::api::common::Var::t_poly<Ty::t>{x, int_}}, {r1, r2}};
  }

  M::Decl::t decl_ty() {
    namespace TV = orvanex::api::Ty_view;
    using U = orvanex::api::Uid::t;
    using Vd = orvanex::api::Void::t;
    // tree/8 has one parameter a; Leaf takes nothing, Node takes tree a, a and tree a and carries
    // the doc "a node".
    Uid::t tree = uid("tree", 8);
    Ty::t a = tvar(ts, "a");
    Ty::t tree_a = Ty::make(ts, Ty::view{TV::Constr<Ty::unit, Ty::var, Ty::t>{tree, {a}}});
    using Row = TV::adt_row<U, Ty::t>;
    TV::decl<U, Ty::t, Vd> body{TV::Algebraic<U, Ty::t, Vd>{
        {Row{uid("Leaf"), std::nullopt, {}, std::nullopt}, Row{uid("Node"), std::nullopt, {tree_a, a, tree_a}, "a node"}}}};
    return M::Decl::t{orvanex::api::common::Decl::Ty<Tm::t, Ty::t>{Ty::def{tree, {uid("a")}, body, std::nullopt, std::nullopt}}};
  }
};

TEST_F(MirFixtures, Model) {
  Values v;
  std::string bytes = fixture("model");
  // The writer is checked first: encoding the built values must give the committed bytes exactly.
  EXPECT_EQ(encode_with(M::Model::to_braxel, v.model()), bytes);
  M::Model::t m = decode_intake(M::Model::of_braxel, bytes);
  ASSERT_EQ(m.consts.size(), 1u);
  EXPECT_EQ(orvanex::api::Uid::show_full(m.consts[0].first.sym.id), "x/1");
  const Tm::t& c = m.consts[0].second;
  // ASSERT, since the next line dereferences the sub-anchor.
  ASSERT_TRUE(c->sub_anchor);
  EXPECT_EQ(c->sub_anchor->anchor, 4);
  EXPECT_TRUE(Tm::equal(c, v.model().consts[0].second));
  // Only the size of the empty model's fixture is checked here.
  EXPECT_EQ(fixture("model_empty").size(), 12u);
}

TEST_F(MirFixtures, FunDecomp) {
  Values v;
  std::string bytes = fixture("fun_decomp");
  EXPECT_EQ(encode_with(M::Fun_decomp::to_braxel, v.fun_decomp()), bytes);
  M::Fun_decomp::t d = decode_intake(M::Fun_decomp::of_braxel, bytes);
  ASSERT_EQ(d.regions.size(), 2u);
  EXPECT_EQ(orvanex::api::Uid::show_full(d.f_id), "f/3");
  // The argument's type, the region's types and the model's types are one node.
  const auto& feasible = std::get<Rg::Feasible<Tm::t, Ty::t>>(d.regions[0].status);
  EXPECT_TRUE(d.f_args[0].ty.same(feasible.model.consts[0].first.ty));
  EXPECT_TRUE(d.f_args[0].ty.same(d.regions[0].invariant->ty));
  // Re-encoding the decoded value gives the committed bytes again, so decoding keeps everything
  // the writer emits.
  EXPECT_EQ(encode_with(M::Fun_decomp::to_braxel, d), bytes);
}

TEST_F(MirFixtures, TypeDeclaration) {
  Values v;
  std::string bytes = fixture("decl_ty");
  EXPECT_EQ(encode_with(M::Decl::to_braxel, v.decl_ty()), bytes);
  M::Decl::t d = decode_intake(M::Decl::of_braxel, bytes);
  EXPECT_EQ(orvanex::api::Uid::show_full(M::Decl::name(d)), "tree/8");
  const auto& def = std::get<orvanex::api::common::Decl::Ty<Tm::t, Ty::t>>(d).def;
  // The body is cast to its std::variant base so that std::get applies; alternative 0 is the one
  // holding the algebraic rows.
  const auto& rows = std::get<0>(static_cast<const decltype(def.decl)::variant&>(def.decl)).rows;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].args.size(), 3u);
  // Node's first and third arguments were both tree_a when written, and decode to one shared node.
  EXPECT_TRUE(rows[1].args[0].same(rows[1].args[2]));
  EXPECT_EQ(*rows[1].doc, "a node");
}

TEST_F(MirFixtures, ShortList) {
  std::string bytes = fixture("term_list3");
  // Tm::of_braxel is wrapped in a lambda to match the (decoder, offset) call that decode_intake
  // makes.
  Tm::t l = decode_intake([](D::t& d, D::offset o) { return Tm::of_braxel(d, o); }, bytes);
  const auto* c = std::get_if<Tm::V::Construct>(&l->view);
  ASSERT_NE(c, nullptr);
  // The three-element list decodes to a cons cell named "::" with two arguments, head and tail;
  // the head prints as the constant 1.
  EXPECT_EQ(c->c->sym.id.name(), "::");
  ASSERT_EQ(c->args.size(), 2u);
  EXPECT_EQ(Tm::show_view(Tm::pp, Ty::pp, c->args[0]->view), "(Const 1)");
  EXPECT_EQ(encode_with(Tm::to_braxel, l), bytes);
}

}  // namespace
