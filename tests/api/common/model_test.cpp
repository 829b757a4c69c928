// Models over integer terms and string types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/model.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace C = orvanex::api::common;
namespace M = orvanex::api::common::Model;
namespace Uid = orvanex::api::Uid;

using Model = M::t_poly<term, ty>;
using Fi = M::fi<term, ty>;
using Ty_def = M::ty_def<term, ty>;
using App = C::Applied_symbol::t_poly<ty>;
using Var = C::Var::t_poly<ty>;

// Fixture: M::init() runs before every test.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { M::init(); }
};

// Builds an applied symbol whose Uid is generative with the given id and whose schema and own type
// are both t. That is why iteration reports each constant's type twice.
App sym(const char* name, std::int64_t id, ty t) {
  return App{{Uid::generative(name, id), {{}, t}}, {}, t};
}

// Builds a model with every field filled: two type definitions, two constants, one function with
// two cases and an else value of -1, both flags, and two substitution pairs.
Model full() {
  Model m;
  m.tys = {{"color", M::Ty_finite<term, ty>{{1, 2, 3}}}, {"nat", M::Ty_alias_unit<term, ty>{"int"}}};
  m.consts = {{sym("c", 1, "int"), 42}, {sym("d", 2, "bool"), 0}};
  m.funs = {{sym("f", 3, "int -> int"), Fi{{Var{Uid::generative("x", 4), "int"}}, "int", {{{1}, 10}, {{2}, 20}}, -1}}};
  m.representable = true;
  m.completed = false;
  m.ty_subst = {{Uid::persistent("a"), "int"}, {Uid::persistent("b"), "bool"}};
  return m;
}

// writer and reader fix the term and type codecs so that encode and decode can be used directly.
auto writer() {
  return [](Enc::t& e, const Model& m) { return M::t_poly_to_braxel(w_term, w_ty, e, m); };
}
auto reader() {
  return [](Dec::t& d, Dec::offset o) { return M::t_poly_of_braxel(r_term, r_ty, d, o); };
}
// Field-by-field equality using the given term and type equalities.
bool same(const Model& a, const Model& b) { return M::equal_t_poly(eq_term, eq_ty, a, b); }

// Prints with an explicit set_geometry(68, 300) instead of show's default layout, so the empty
// model's expected text fits on one line.
std::string wide(const Model& m) {
  Formatter f;
  f.set_geometry(68, 300);
  M::pp_t_poly(pp_term, pp_ty, f, m);
  return f.take_contents();
}

TEST_F(ModelTest, EmptyModelPrintsAndEncodes) {
  Model m;
  m.representable = true;
  // Only representable is set; completed keeps its default of false.
  EXPECT_EQ(wide(m), "{ tys = []; consts = []; funs = []; representable = true; completed = false; ty_subst = [] }");
  std::string b = encode(writer(), m);
  // Exact bytes of the empty model.
  EXPECT_EQ(hex(b), "60 60 60 60 66 F1 F3 F5 01 00 F9 06");
  EXPECT_TRUE(same(decode(reader(), b), m));
  // An empty finite type prints as an empty list.
  EXPECT_EQ(M::show_ty_def(pp_term, pp_ty, Ty_def{M::Ty_finite<term, ty>{}}), "(Ty_finite [])");
  EXPECT_EQ(hex(encode([](Enc::t& e, const Ty_def& d) { return M::ty_def_to_braxel(w_term, w_ty, e, d); },
                       Ty_def{M::Ty_finite<term, ty>{}})),
            "60 B0 F1 01");
}

TEST_F(ModelTest, FullModelPrints) {
  EXPECT_EQ(M::show_t_poly(pp_term, pp_ty, full()),
            "{ tys = [(color, (Ty_finite [1; 2; 3])); (nat, (Ty_alias_unit int))];\n"
            "  consts = [((c/1 : int), 42); ((d/2 : bool), 0)];\n"
            "  funs =\n"
            "  [((f/3 : int -> int),\n"
            "    { fi_args = [{ id = x/4; ty = int }]; fi_ty_ret = int;\n"
            "      fi_cases = [([1], 10); ([2], 20)]; fi_else = -1 })\n"
            "    ];\n"
            "  representable = true; completed = false; ty_subst = [(a, int); (b, bool)] }");
}

// consts and ty_subst are sequences, so a repeated entry is kept and not merged.
TEST_F(ModelTest, RoundTripKeepsOrderAndDuplicates) {
  Model m = full();
  m.consts.push_back(m.consts.front());
  m.ty_subst.push_back(m.ty_subst.front());
  Model back = decode(reader(), encode(writer(), m));
  EXPECT_TRUE(same(back, m));
  ASSERT_EQ(back.consts.size(), 3u);
  EXPECT_EQ(back.consts[2].second, 42);
  // A persistent Uid prints in full as its bare name.
  EXPECT_EQ(Uid::show_full(back.ty_subst[2].first), "a");
}

// Equality compares each field, and list fields element by element in order.
TEST_F(ModelTest, EqualityIsFieldByFieldInOrder) {
  Model a = full(), b = full();
  b.completed = true;
  EXPECT_FALSE(same(a, b));
  b = full();
  // The same two substitution pairs in swapped order make the models unequal.
  std::swap(b.ty_subst[0], b.ty_subst[1]);
  EXPECT_FALSE(same(a, b));
  EXPECT_TRUE(same(full(), full()));
}

TEST_F(ModelTest, MapAndIterOrder) {
  Model m = full();
  std::vector<std::string> seen;
  // Fields are visited in declaration order, and each pair key first; terms are prefixed with "t"
  // to tell them from types.
  M::iter_t_poly([&](const term& t) { seen.push_back("t" + std::to_string(t)); },
                 [&](const ty& t) { seen.push_back(t); }, m);
  // An applied symbol shows its schema's type and its own type.
  EXPECT_EQ(seen, (std::vector<std::string>{"color", "t1", "t2", "t3", "nat", "int",  // tys
                                            "int", "int", "t42", "bool", "bool", "t0",  // consts
                                            "int -> int", "int -> int", "int", "int",   // funs
                                            "t1", "t10", "t2", "t20", "t-1",            //
                                            "int", "bool"}));                          // ty_subst
  seen.clear();
  // Terms are doubled and types get a prime, which checks the order of the visits as well as the
  // mapped values.
  auto mapped = M::map_t_poly(
      [&](const term& t) {
        seen.push_back("t" + std::to_string(t));
        return t * 2;
      },
      [&](const ty& t) {
        seen.push_back(t);
        return t + "'";
      },
      m);
  // Fields last to first, pairs second component first.
  EXPECT_EQ(seen, (std::vector<std::string>{"int", "bool",                                   // ty_subst
                                            "t-1", "t10", "t1", "t20", "t2", "int", "int",    // funs
                                            "int -> int", "int -> int",                       //
                                            "t42", "int", "int", "t0", "bool", "bool",        // consts
                                            "t1", "t2", "t3", "color", "int", "nat"}));      // tys
  // Uids in ty_subst are kept, and the boolean flags are copied unchanged.
  EXPECT_TRUE(mapped.ty_subst[0].first.same(m.ty_subst[0].first));
  EXPECT_EQ(mapped.ty_subst[1].second, "bool'");
  EXPECT_TRUE(mapped.representable);
  EXPECT_FALSE(mapped.completed);
  // The constant 42 doubled gives 84.
  EXPECT_EQ(mapped.consts[0].second, 84);
}

TEST_F(ModelTest, ReaderFailures) {
  const std::string where = "expected value of type ty_def (defined in at File \"src/lib/common/model\", line 1, "
                            "characters 0-271), got ";
  // Reads a single type definition, so its failures can be checked apart from a whole model.
  auto rd = [](Dec::t& d, Dec::offset o) { return M::ty_def_of_braxel(r_term, r_ty, d, o); };
  // Index 1 with two arguments: the first is the type.
  auto two = decode(rd, doc(bytes({0xc1, 0x02, 0x41, 'a', 0x41, 'b'}), 0));
  EXPECT_EQ(std::get<1>(two).ty, "a");
  // A nullary form, a form with a wrong index and a bare integer are each rejected with the
  // reader's description of what it found.
  EXPECT_EQ(codec_error([&] { decode(rd, doc(bytes({0xa0}), 0)); }), where + "(Cstor0 0)");
  EXPECT_EQ(codec_error([&] { decode(rd, doc(bytes({0xb2, 0x41, 'a'}), 0)); }),
            where + "(CstorN (2, <braxel.cursor :off=1 :num-items=1>))");
  EXPECT_EQ(codec_error([&] { decode(rd, doc(bytes({0x11}), 0)); }), where + "(Int 1L)");

  // Model arrays: seven items decode from six, five fail.
  const std::string seven = bytes({0x60, 0x60, 0x60, 0x60, 0x67, 0xf1, 0xf3, 0xf5, 0x01, 0x00, 0xf9, 0x15});
  EXPECT_TRUE(decode(reader(), doc(seven, 4)).representable);
  // Only five items, so reading the last field runs past the end of the array.
  const std::string five = bytes({0x60, 0x60, 0x60, 0x60, 0x65, 0xf1, 0xf3, 0xf5, 0x01, 0x00});
  EXPECT_EQ(codec_error([&] { decode(reader(), doc(five, 4)); }), "Braxel: cursor: no more elements");
  // A flag that is an integer.
  const std::string bad_flag = bytes({0x60, 0x60, 0x60, 0x60, 0x66, 0xf1, 0xf3, 0xf5, 0x11, 0x00, 0xf9});
  EXPECT_EQ(codec_error([&] { decode(reader(), doc(bad_flag, 4)); }), "Braxel: decode: expected bool at offset=0x8");
  // A consts element of three items, the first two valid: [sym; 42; 0].
  {
    Enc::t e = Enc::create();
    auto s = C::Applied_symbol::t_poly_to_braxel(w_ty, e, sym("c", 1, "int"));
    auto triple = Enc::array(e, {s, Imm::int64(42), Imm::int64(0)});
    auto consts = Enc::array(e, {triple});
    auto empty = Enc::array(e, {});
    auto top = Enc::array(e, {empty, consts, empty, Imm::bool_(true), Imm::bool_(false), empty});
    std::string b = Enc::finalize_copy(e, top);
    EXPECT_EQ(codec_error([&] { decode(reader(), b); }), "expected 2-tuple");
  }
  // A model that is not an array.
  EXPECT_EQ(codec_error([&] { decode(reader(), doc(bytes({0x02}), 0)); }), "Braxel: decode: expected array at offset=0x0");
}

}  // namespace
