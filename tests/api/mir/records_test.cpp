// The MIR instances of the common records: models, sequents, function
// decompositions and declarations.
#include <gtest/gtest.h>

#include <string>

#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "api/mir/sequent.hpp"
#include "api/mir/top_fun.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace mir_test;
namespace M = orvanex::api::mir;
namespace I = orvanekit::braxel::Immediate;
using MirDecl = mir_test::Mir_suite;
using MirFunDecomp = mir_test::Mir_suite;
using MirModel = mir_test::Mir_suite;
using MirSequent = mir_test::Mir_suite;
using MirTopFun = mir_test::Mir_suite;

// Wraps a record writer in the callback shape that `E::encode_to_string` takes, so each test can
// pass a record's `to_braxel` as it stands; the lambda holds `w` by reference, which holds only
// because the encoding runs before this call returns.
template <class W, class X>
std::string encode_with(W w, const X& x) {
  return E::encode_to_string([&](E::t& e, const X& y) { return w(e, y); }, x);
}

// Decodes with fresh states attached as the intake attaches them, or none.
template <class R>
auto decode_with(R r, const std::string& bytes, bool states) {
  // With `states` false nothing is attached, so any term or type met inside the record fails with
  // "no state in the decoder"; records holding neither decode either way.
  return D::decode_string(
      [&](D::t& d) {
        if (states) {
          // A term state alone is not enough: the type reader looks up its own state in the
          // decoder, so both are attached, each fresh, and decoded types land in the separate type
          // state rather than in the term state's own.
          Tm::add_to_dec(d, Tm::create());
          Ty::add_to_dec(d, Ty::create());
        }
      },
      [&](D::t& d, D::offset o) { return r(d, o); }, bytes);
}

// Upper-case hex with single spaces, so expected encodings can be written out byte by byte and a
// failure shows which byte moved.
std::string hex(const std::string& s) { return orvanex_test::hex(s, orvanex_test::Hex_case::upper, " "); }

TEST_F(MirModel, TheEmptyModel) {
  M::Model::t m;
  m.representable = true;
  m.completed = false;
  // The exact bytes are pinned, so any change to the model's field order or tags shows up here
  // first.
  std::string bytes = encode_with(M::Model::to_braxel, m);
  EXPECT_EQ(hex(bytes), "60 60 60 60 66 F1 F3 F5 01 00 F9 06");
  // No term or type inside: it decodes without any MIR state.
  M::Model::t back = decode_with(M::Model::of_braxel, bytes, false);
  EXPECT_TRUE(back.representable);
  EXPECT_FALSE(back.completed);
  // Every field is printed, empty lists included, and the line breaks before `ty_subst`.
  EXPECT_EQ(M::Model::show(back),
            "{ tys = []; consts = []; funs = []; representable = true; completed = false;\n  ty_subst = [] }");
}

TEST_F(MirModel, SharedTypesAndTermsDecodeOnce) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Tm::t one = zconst(st, 1, int_);
  M::Model::t m;
  // Both constants hold the same term node `one` and the same type, so the writer puts each down
  // once and later uses point back at it.
  m.consts.emplace_back(sym(uid("x", 1), int_), one);
  m.consts.emplace_back(sym(uid("y", 2), int_), one);
  std::string bytes = encode_with(M::Model::to_braxel, m);
  // Types are read before terms here, so a decoder with no state fails in the type reader and the
  // message names the type.
  EXPECT_EQ(failure_of([&] { decode_with(M::Model::of_braxel, bytes, false); }),
            "Failure: MIR type: no state in the decoder");
  M::Model::t back = decode_with(M::Model::of_braxel, bytes, true);
  ASSERT_EQ(back.consts.size(), 2u);
  // `same` is node identity: it holds only because both uses were read from one written item into
  // one state.
  EXPECT_TRUE(back.consts[0].second.same(back.consts[1].second));
  EXPECT_TRUE(back.consts[0].first.ty.same(back.consts[1].first.ty));
  EXPECT_TRUE(back.consts[0].second->ty.same(back.consts[0].first.ty));
  // The MIR printer is the common generic printer with the term and type printers plugged in.
  EXPECT_EQ(M::Model::show(m), orvanex::api::common::Model::show_t_poly(Tm::pp, Ty::pp, m));
  EXPECT_NE(M::Model::show(m).find("consts =\n  [((x/1 : { view = (Constr (int, [])); generation = "), std::string::npos)
      << M::Model::show(m);
}

TEST_F(MirSequent, EmptyAndEquality) {
  M::Sequent::t s;
  std::string bytes = encode_with(M::Sequent::to_braxel, s);
  M::Sequent::t back = decode_with(M::Sequent::of_braxel, bytes, false);
  EXPECT_EQ(M::Sequent::show(back), orvanex::api::common::Sequent::show(Tm::pp, s));
  std::string text = M::Sequent::show(back);
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(text.front(), '\n');
  EXPECT_EQ(text.substr(text.size() - 7), " false\n");

  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  // `a` and `b` are built from separate calls but equal item by item; `c` repeats a hypothesis,
  // and `equal` does not collapse repeats.
  M::Sequent::t a{{zconst(st, 1, int_)}, {zconst(st, 2, int_)}};
  M::Sequent::t b{{zconst(st, 1, int_)}, {zconst(st, 2, int_)}};
  M::Sequent::t c{{zconst(st, 1, int_), zconst(st, 1, int_)}, {zconst(st, 2, int_)}};
  EXPECT_TRUE(M::Sequent::equal(a, b));
  EXPECT_FALSE(M::Sequent::equal(a, c));
  // Read back into a fresh state the nodes are new, so this checks that `equal` compares structure
  // and not identity.
  M::Sequent::t a2 = decode_with(M::Sequent::of_braxel, encode_with(M::Sequent::to_braxel, a), true);
  EXPECT_TRUE(M::Sequent::equal(a, a2));  // structural across states
}

TEST_F(MirFunDecomp, ArgumentsNeedTheTypeState) {
  // With no arguments no type is written, so this record decodes without any state.
  M::Fun_decomp::t empty{uid("f", 3), {}, {}};
  std::string bytes = encode_with(M::Fun_decomp::to_braxel, empty);
  M::Fun_decomp::t back = decode_with(M::Fun_decomp::of_braxel, bytes, false);
  EXPECT_EQ(orvanex::api::Uid::show_full(back.f_id), "f/3");
  EXPECT_TRUE(back.f_args.empty() && back.regions.empty());

  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  M::Fun_decomp::t one{uid("f", 3), {orvanex::api::common::Var::t_poly<Ty::t>{uid("x", 4), int_}}, {}};
  bytes = encode_with(M::Fun_decomp::to_braxel, one);
  EXPECT_EQ(failure_of([&] { decode_with(M::Fun_decomp::of_braxel, bytes, false); }),
            "Failure: MIR type: no state in the decoder");
  back = decode_with(M::Fun_decomp::of_braxel, bytes, true);
  ASSERT_EQ(back.f_args.size(), 1u);
  // `back`'s type belongs to the decoder's fresh type state, so only structural `Ty::equal` can
  // compare it with `int_`.
  EXPECT_TRUE(Ty::equal(back.f_args[0].ty, int_));
  EXPECT_EQ(M::Fun_decomp::show(back), orvanex::api::common::Fun_decomp::show_t_poly(Tm::pp, Ty::pp, back));
}

TEST_F(MirDecl, TypeDeclarations) {
  namespace TV = orvanex::api::Ty_view;
  Ty::state ts = Ty::create();
  Ty::t int_ = tcon(ts, "int");
  using Row = TV::adt_row<orvanex::api::Uid::t, Ty::t>;
  TV::decl<orvanex::api::Uid::t, Ty::t, orvanex::api::Void::t> body{
      TV::Algebraic<orvanex::api::Uid::t, Ty::t, orvanex::api::Void::t>{
          {Row{uid("Leaf"), std::nullopt, {}, std::nullopt}, Row{uid("Node"), std::nullopt, {int_, int_}, std::nullopt}}}};
  Ty::def def{uid("tree", 8), {uid("a", 9)}, body, std::nullopt, std::nullopt};
  M::Decl::t d{orvanex::api::common::Decl::Ty<Tm::t, Ty::t>{def}};
  std::string bytes = encode_with(M::Decl::to_braxel, d);
  M::Decl::t back = decode_with(M::Decl::of_braxel, bytes, true);
  // Index 1 of the declaration variant is the type-definition alternative.
  EXPECT_EQ(back.index(), 1u);
  EXPECT_EQ(orvanex::api::Uid::show_full(M::Decl::name(back)), "tree/8");
  EXPECT_EQ(M::Decl::show(back), orvanex::api::common::Decl::show_t_poly(Tm::pp, Ty::pp, back));
  // Not a declaration.
  std::string m = failure_of([&] { decode_with(M::Decl::of_braxel, raw([](E::t& e) { return E::cstor(e, 5, {I::int64(0)}); }), true); });
  // Only the prefix is compared (`rfind` at 0), since the rest of the message describes the value
  // that was found.
  EXPECT_EQ(m.rfind("Braxel: expected value of type t_poly (defined in at File \"src/lib/common/decl\", line 1, "
                    "characters 0-307), got ",
                    0),
            0u)
      << m;
}

TEST_F(MirDecl, DefinitionsWithOneNameAreWrittenOnce) {
  namespace TV = orvanex::api::Ty_view;
  Ty::state ts = Ty::create();
  TV::decl<orvanex::api::Uid::t, Ty::t, orvanex::api::Void::t> skolem{
      TV::Skolem<orvanex::api::Uid::t, Ty::t, orvanex::api::Void::t>{}};
  Ty::def a{uid("a_long_type_name_here", 1), {}, skolem, std::nullopt, std::nullopt};
  // `b` has the same identifier as `a` but a parameter and a timeout of 5.
  Ty::def b{uid("a_long_type_name_here", 1), {uid("p")}, skolem, std::nullopt, std::int64_t{5}};
  std::string bytes = raw([&](E::t& e) {
    Imm x = Ty::def_to_braxel(e, a);
    Imm y = Ty::def_to_braxel(e, b);
    return E::list(e, {x, y});
  });
  auto both = decode_with(
      [](D::t& d, D::offset o) { return D::list_of([](D::t& dd, D::offset oo) { return Ty::def_of_braxel(dd, oo); }, d, o); },
      bytes, true);
  ASSERT_EQ(both.size(), 2u);
  // The writer shares definitions by their name, so `b` was written as a pointer to `a`'s bytes
  // and reads back with `a`'s empty parameters and absent timeout.
  EXPECT_TRUE(both[1].params.empty());  // the second is the first one's bytes
  EXPECT_FALSE(both[1].timeout.has_value());
}

TEST_F(MirTopFun, LayoutAndPrinting) {
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(Ty::dummy, "int");
  using V = orvanex::api::common::Var::t_poly<Ty::t>;
  Tm::t body = zconst(Tm::dummy, 0, int_);
  // The first component is the parameter list, the second the body; `show` prints the pair in
  // parentheses.
  M::Top_fun::t f{{V{uid("x", 1), int_}, V{uid("y", 2), int_}}, body};
  std::string s = M::Top_fun::show(f);
  EXPECT_EQ(s.front(), '(');
  EXPECT_EQ(s.back(), ')');
  EXPECT_NE(s.find("[{ id = x/1;"), std::string::npos) << s;
  EXPECT_NE(s.find("{ id = y/2;"), std::string::npos) << s;
  M::Top_fun::t none{{}, body};
  M::Top_fun::t back = decode_with(M::Top_fun::of_braxel, encode_with(M::Top_fun::to_braxel, none), true);
  EXPECT_TRUE(back.first.empty());
  EXPECT_TRUE(M::Top_fun::equal(back, none));
  // Parameters compare by identifier only.
  M::Top_fun::t g{{V{uid("x", 1), tcon(Ty::dummy, "bool")}, V{uid("y", 2), int_}}, body};
  EXPECT_TRUE(M::Top_fun::equal(f, g));
  // An array holding only an empty array has one item where the parameters and the body are
  // needed, so the reader fails on the tuple's size.
  EXPECT_EQ(failure_of([&] {
              decode_with(M::Top_fun::of_braxel, raw([](E::t& e) { return E::array(e, {E::array(e, {})}); }), true);
            }),
            "Braxel: expected 2-tuple");
}

}  // namespace
