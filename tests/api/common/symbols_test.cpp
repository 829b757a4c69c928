// Variables, type schemas, typed and applied symbols over stand-in types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/applied_symbol.hpp"
#include "api/common/typed_symbol.hpp"
#include "api/common/type_schema.hpp"
#include "api/common/var.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace C = orvanex::api::common;
namespace Uid = orvanex::api::Uid;

using Var = C::Var::t_poly<ty>;
using Schema = C::Type_schema::t_poly<ty>;
using Sym = C::Typed_symbol::t_poly<ty>;
using App = C::Applied_symbol::t_poly<ty>;

class Symbols : public ::testing::Test {
 protected:
  // This runs before every test, so each test sees both modules initialised whatever order the
  // tests run in.
  void SetUp() override { C::Applied_symbol::init(); C::Var::init(); }
};

// Every applied symbol built here shares one symbol, f/12, whose schema has parameters [a] and
// type "a -> a". Only the argument types and the type of the use vary, so those alone decide the
// comparisons below.
App app(std::vector<ty> args, ty t) {
  return App{Sym{Uid::generative("f", 12), Schema{{Uid::persistent("a")}, "a -> a"}}, std::move(args), std::move(t)};
}

TEST_F(Symbols, Printers) {
  // A generative identifier prints as name/number, while a persistent one prints as its bare name.
  EXPECT_EQ(C::Var::show_t_poly(pp_ty, Var{Uid::generative("x", 3), "int"}), "{ id = x/3; ty = int }");
  EXPECT_EQ(C::Type_schema::show_t_poly(pp_ty, Schema{{}, "int"}), "{ params = []; ty = int }");
  EXPECT_EQ(C::Type_schema::show_t_poly(pp_ty, Schema{{Uid::persistent("a"), Uid::generative("b", 2)}, "a"}),
            "{ params = [a; b/2]; ty = a }");
  EXPECT_EQ(C::Typed_symbol::show_t_poly(pp_ty, Sym{Uid::persistent("g"), Schema{{}, "t"}}),
            "{ id = g; ty = { params = []; ty = t } }");
  // The applied symbol shows its identifier and the type of the use only.
  EXPECT_EQ(orvanex::api::common::render([](Formatter& f) { C::Applied_symbol::pp_t_poly(pp_ty, f, app({"x", "y"}, "int")); }),
            "(f/12 : int)");
  // pp_name prints the bare name, f rather than f/12.
  EXPECT_EQ(orvanex::api::common::render([](Formatter& f) { C::Applied_symbol::pp_name(f, app({}, "int")); }), "f");
  EXPECT_EQ(orvanex::api::common::render(
                [](Formatter& f) { C::Typed_symbol::pp_name(f, Sym{Uid::generative("g", 4), Schema{{}, "t"}}); }),
            "g");
}

TEST_F(Symbols, VariableBytes) {
  // The identifier's array (written first), then [ptr; "int"].
  EXPECT_EQ(hex(encode([](Enc::t& e, const Var& v) { return C::Var::t_poly_to_braxel(w_ty, e, v); },
                       Var{Uid::persistent("x"), "int"})),
            "62 41 78 A1 62 F4 43 69 6E 74 05");
  // A schema without parameters writes an empty array for them.
  EXPECT_EQ(hex(encode([](Enc::t& e, const Schema& v) { return C::Type_schema::t_poly_to_braxel(w_ty, e, v); },
                       Schema{{}, "t"})),
            "60 62 F1 41 74 03");
}

TEST_F(Symbols, RoundTripsAndExtraItems) {
  auto w = [](Enc::t& e, const App& v) { return C::Applied_symbol::t_poly_to_braxel(w_ty, e, v); };
  auto r = [](Dec::t& d, Dec::offset o) { return C::Applied_symbol::t_poly_of_braxel(r_ty, d, o); };
  App a = app({"int", "bool"}, "int -> bool");
  // The value is written and read back through braxel.
  App back = decode(r, encode(w, a));
  EXPECT_TRUE(C::Applied_symbol::equal_t_poly(eq_ty, back, a));
  // show_full includes the number, so this checks that the generative identifier keeps its number
  // through decoding.
  EXPECT_EQ(Uid::show_full(back.sym.id), "f/12");
  EXPECT_EQ(back.args, (std::vector<ty>{"int", "bool"}));

  auto wv = [](Enc::t& e, const Var& v) { return C::Var::t_poly_to_braxel(w_ty, e, v); };
  auto rv = [](Dec::t& d, Dec::offset o) { return C::Var::t_poly_of_braxel(r_ty, d, o); };
  // A negative number with the To_be_rewritten marker also round-trips.
  Var v{Uid::generative("x", -3, Uid::To_be_rewritten{}), "int"};
  EXPECT_TRUE(C::Var::equal_t_poly(eq_ty, decode(rv, encode(wv, v)), v));
  // [x; "int"; 7]: the third item is ignored.
  EXPECT_TRUE(C::Var::equal_t_poly(eq_ty, decode(rv, doc(bytes({0x62, 0x41, 'x', 0xa1, 0x63, 0xf4, 0x41, 'i', 0x17}), 4)),
                                   Var{Uid::persistent("x"), "i"}));
  // [x]: the type is missing.
  EXPECT_EQ(codec_error([&] { decode(rv, doc(bytes({0x62, 0x41, 'x', 0xa1, 0x61, 0xf4}), 4)); }),
            "Braxel: cursor: no more elements");
  // A bare item where an array is expected fails at offset 0.
  EXPECT_EQ(codec_error([&] { decode(rv, doc(bytes({0x17}), 0)); }), "Braxel: decode: expected array at offset=0x0");
}

TEST_F(Symbols, OrderOfAppliedSymbols) {
  auto cmp = [](const App& a, const App& b) {
    int c = C::Applied_symbol::compare_t_poly(cmp_ty, a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  // Argument lists compare before the type of the use: the shorter prefix ["a"] orders first even
  // though its type "z" is greater than "a".
  EXPECT_EQ(cmp(app({"a"}, "z"), app({"a", "b"}, "a")), -1);
  EXPECT_EQ(cmp(app({"a", "b"}, "a"), app({"a"}, "z")), 1);
  // With equal arguments, the type of the use decides: "s" comes before "t".
  EXPECT_EQ(cmp(app({"a"}, "s"), app({"a"}, "t")), -1);
  EXPECT_EQ(cmp(app({"a"}, "t"), app({"a"}, "t")), 0);
  // Applied symbols whose argument counts differ are unequal.
  EXPECT_FALSE(C::Applied_symbol::equal_t_poly(eq_ty, app({"a"}, "t"), app({"a", "b"}, "t")));
  // Schemas order by parameters (a proper prefix first), then type.
  auto cs = [](const Schema& a, const Schema& b) { return C::Type_schema::compare_t_poly(cmp_ty, a, b); };
  EXPECT_LT(cs(Schema{{Uid::persistent("a")}, "z"}, Schema{{Uid::persistent("a"), Uid::persistent("b")}, "a"}), 0);
  EXPECT_LT(cs(Schema{{}, "a"}, Schema{{}, "b"}), 0);
}

TEST_F(Symbols, MapAndIterReachEveryTypePosition) {
  App a = app({"x", "y"}, "r");
  std::vector<std::string> seen;
  C::Applied_symbol::iter_t_poly([&](const ty& t) { seen.push_back(t); }, a);
  // Iteration follows field order: the schema's type, then each argument, then the type of the
  // use.
  EXPECT_EQ(seen, (std::vector<std::string>{"a -> a", "x", "y", "r"}));
  seen.clear();
  auto m = C::Applied_symbol::map_t_poly(
      [&](const ty& t) {
        seen.push_back(t);
        // Mapping to std::size_t changes the type parameter of the result, which the static_assert
        // checks.
        return t.size();
      },
      a);
  static_assert(std::is_same_v<decltype(m), C::Applied_symbol::t_poly<std::size_t>>);
  // Last field first: the type, the arguments in order, then the schema.
  EXPECT_EQ(seen, (std::vector<std::string>{"r", "x", "y", "a -> a"}));
  // "a -> a" has six characters.
  EXPECT_EQ(m.sym.ty.ty, 6u);
  // Identifiers are not type positions, so the map carries them over unchanged.
  EXPECT_TRUE(m.sym.id.same(a.sym.id));
  EXPECT_TRUE(m.sym.ty.params[0].same(a.sym.ty.params[0]));
}

}  // namespace
