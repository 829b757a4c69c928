// MIR variables and applied symbols, and the registered declarations of the
// MIR modules.
#include <gtest/gtest.h>

#include <string>

#include "api/mir/applied_symbol.hpp"
#include "api/mir/var.hpp"
#include "kit/typereg/typereg.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"

namespace {

using namespace mir_test;
namespace MV = orvanex::api::mir::Var;
namespace MA = orvanex::api::mir::Applied_symbol;
using MirAppliedSymbol = mir_test::Mir_suite;
using MirRegistration = mir_test::Mir_suite;
using MirVar = mir_test::Mir_suite;

TEST_F(MirVar, IdentifiedByTheIdentifierAlone) {
  Ty::state ts = Ty::create();
  MV::t a{uid("x", 3), tcon(ts, "int")};
  MV::t b{uid("x", 3), tcon(ts, "bool")};
  // Equality, ordering and hash ignore the type, so `a` and `b` are one variable and the set keeps
  // one of them.
  EXPECT_TRUE(MV::equal(a, b));
  EXPECT_EQ(MV::compare(a, b), 0);
  EXPECT_EQ(MV::hash(a), MV::hash(b));
  EXPECT_FALSE(MV::equal(a, MV::t{uid("x", 4), tcon(ts, "int")}));
  MV::Set::t set{a, b};
  EXPECT_EQ(set.size(), 1u);
  // A dummy type prints the dummy generation, -42, which keeps this text the same from run to run.
  EXPECT_EQ(MV::show(MV::t{uid("x", 3), tcon(Ty::dummy, "int")}),
            "{ id = x/3; ty = { view = (Constr (int, [])); generation = -42 } }");
  // Read back with a type state: the type now belongs to that state.
  std::string bytes = E::encode_to_string([](E::t& e, const MV::t& v) { return MV::to_braxel(e, v); }, a);
  Ty::state rd = Ty::create();
  MV::t back = D::decode_string([&](D::t& d) { Ty::add_to_dec(d, rd); },
                                [](D::t& d, D::offset o) { return MV::of_braxel(d, o); }, bytes);
  // The decoded type is rebuilt in `rd`, so it carries `rd`'s generation, not `ts`'s, yet stays
  // structurally equal.
  EXPECT_EQ(back.ty->generation, rd.generation);
  EXPECT_TRUE(Ty::equal(back.ty, a.ty));
}

TEST_F(MirAppliedSymbol, HashEqualityAndPrinter) {
  Ty::state ts = Ty::create();
  Ty::t int_ = tcon(ts, "int");
  auto s1 = sym(uid("f", 2), int_, {int_});
  auto s2 = sym(uid("f", 2), tcon(ts, "bool"), {int_});  // another use type and schema
  // The hash leaves out the use type but covers the type arguments: changing the use type keeps
  // it, and dropping the `{int_}` arguments changes it, while `equal` and `compare` see both.
  EXPECT_EQ(MA::hash(s1), MA::hash(s2));
  EXPECT_FALSE(MA::equal(s1, s2));
  EXPECT_NE(MA::compare(s1, s2), 0);
  EXPECT_NE(MA::hash(s1), MA::hash(sym(uid("f", 2), int_)));
  EXPECT_EQ(MA::show(sym(uid("f", 2), tcon(Ty::dummy, "int"))),
            "(f/2 : { view = (Constr (int, [])); generation = -42 })");
  // `show` goes through the global `pp_ref`, so replacing it changes every later print; the saved
  // printer is put back, and since `EXPECT_EQ` does not return early, the restore always runs.
  auto saved = MA::pp_ref;
  MA::pp_ref = [](orvanekit::pp::Formatter& f, const MA::t& s) { f.printf("<%s>", s.sym.id.name()); };
  EXPECT_EQ(MA::show(s1), "<f>");
  MA::pp_ref = saved;
}

TEST_F(MirRegistration, DeclarationsOfTheModules) {
  const auto& reg = orvanekit::typereg::global();
  const char* names[][2] = {
      {"Orvanex_api_mir__Type", "var"},        {"Orvanex_api_mir__Type", "clique"},
      {"Orvanex_api_mir__Type", "generation"}, {"Orvanex_api_mir__Type", "t"},
      {"Orvanex_api_mir__Type", "ser"},        {"Orvanex_api_mir__Type", "def"},
      {"Orvanex_api_mir__Term", "view"},       {"Orvanex_api_mir__Term", "generation"},
      {"Orvanex_api_mir__Term", "t"},          {"Orvanex_api_mir__Term", "ser"},
      {"Orvanex_api_mir__Term", "term"},       {"Orvanex_api_mir__Var", "t"},
      {"Orvanex_api_mir__Applied_symbol", "t"}, {"Orvanex_api_mir__Top_fun", "t"},
      {"Orvanex_api_mir__Model", "t"},         {"Orvanex_api_mir__Sequent", "t"},
      {"Orvanex_api_mir__Fun_decomp", "t"},    {"Orvanex_api_mir__Decl", "t"},
  };
  // Each module's types must be found in the global registry under their module name and type
  // name.
  for (const auto& n : names) EXPECT_NE(orvanekit::typereg::find(reg, n[0], n[1]), nullptr) << n[0] << "$" << n[1];
  const auto* ty = orvanekit::typereg::find(reg, "Orvanex_api_mir__Type", "t");
  ASSERT_NE(ty, nullptr);
  // `std::get` throws if `t` is not registered as a record, which fails the test.
  const auto& fields = std::get<orvanekit::typereg::Ty_def::Record>(ty->decl.def).fields;
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].first, "generation");
  EXPECT_EQ(fields[1].second.index(), 4u);  // an attribute marks it as held in memory only
  const auto* ser = orvanekit::typereg::find(reg, "Orvanex_api_mir__Type", "ser");
  ASSERT_NE(ser, nullptr);
  EXPECT_TRUE(ser->decl.unboxed);
  const auto* view = orvanekit::typereg::find(reg, "Orvanex_api_mir__Term", "view");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->decl.params, (std::vector<std::string>{"_tyreg_poly_t", "_tyreg_poly_ty"}));
  // One constructor per term view form.
  EXPECT_EQ(std::get<orvanekit::typereg::Ty_def::Algebraic>(view->decl.def).cstors.size(), 14u);
}

}  // namespace
