// Regions over integer terms and string types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/region.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace R = orvanex::api::common::Region;
namespace Model = orvanex::api::common::Model;
namespace Z = orvanex::api::Util_braxel::Z;

using Meta = R::meta<term>;
using Status = R::status<term, ty>;
using Region = R::t_poly<term, ty>;

// Fixture: R::init() runs before every test.
class RegionTest : public ::testing::Test {
 protected:
  void SetUp() override { R::init(); }
};

// Each helper adapts a Region codec to encode/decode by fixing the term codec, and for status and
// region also the type codec.
auto w_meta() {
  return [](Enc::t& e, const Meta& m) { return R::meta_to_braxel(w_term, e, m); };
}
auto r_meta() {
  return [](Dec::t& d, Dec::offset o) { return R::meta_of_braxel(r_term, d, o); };
}
auto w_status() {
  return [](Enc::t& e, const Status& s) { return R::status_to_braxel(w_term, w_ty, e, s); };
}
auto r_status() {
  return [](Dec::t& d, Dec::offset o) { return R::status_of_braxel(r_term, r_ty, d, o); };
}
auto w_region() {
  return [](Enc::t& e, const Region& r) { return R::t_poly_to_braxel(w_term, w_ty, e, r); };
}
auto r_region() {
  return [](Dec::t& d, Dec::offset o) { return R::t_poly_of_braxel(r_term, r_ty, d, o); };
}
// Two overloads of show: one for metadata and one for whole regions.
std::string show(const Meta& m) { return R::show_meta(pp_term, m); }
std::string show(const Region& r) { return R::show_t_poly(pp_term, pp_ty, r); }

// Nested metadata whose Term leaves are 1, 2, 3 and 4 in reading order; iter_meta must report them
// in exactly that order.
Meta tree() {
  return R::Assoc<term>{{{"model", R::Assoc<term>{{{"x", R::Term<term>{1}}, {"y", R::Term<term>{2}}}}},
                         {"model_eval", R::Term<term>{3}},
                         {"str", R::List<term>{{R::String{"a"}, R::Null{}, R::Bool{false}, R::Term<term>{4}}}}}};
}

TEST_F(RegionTest, SmallValuesBytes) {
  // Null and Unknown encode to identical bytes, so the bytes alone do not tell a meta from a
  // status; the caller's choice of reader decides.
  EXPECT_EQ(hex(encode(w_meta(), Meta{R::Null{}})), "A0 00");
  EXPECT_EQ(hex(encode(w_status(), Status{R::Unknown{}})), "A0 00");
  EXPECT_EQ(hex(encode(w_meta(), Meta{R::Bool{true}})), "B1 01 01");
  EXPECT_EQ(hex(encode(w_meta(), Meta{R::String{"ab"}})), "B4 42 61 62 03");
  EXPECT_EQ(hex(encode(w_status(), Status{R::Feasibility_check_failed{"x"}})), "B2 41 78 02");
}

TEST_F(RegionTest, Printers) {
  // A region with no constraints, invariant 7 and one Null metadata entry.
  Region r{{}, 7, {{"k", R::Null{}}}, R::Unknown{}};
  Formatter f;
  // An explicit geometry keeps the whole region on one line.
  f.set_geometry(68, 300);
  R::pp_t_poly(pp_term, pp_ty, f, r);
  EXPECT_EQ(f.take_contents(),
            "{ Region.constraints = []; invariant = 7; meta = [(\"k\", Region.Null)]; status = Region.Unknown }");
  EXPECT_EQ(show(Meta{R::Int{Z::t(0)}}), "(Region.Int 0)");
  // A value far outside 64 bits prints exactly, which shows Int keeps arbitrary precision.
  EXPECT_EQ(show(Meta{R::Int{Z::t("-123456789012345678901234567890")}}), "(Region.Int -123456789012345678901234567890)");
  EXPECT_EQ(show(Meta{R::Bool{true}}), "(Region.Bool true)");
  // Quotes and the newline are escaped in the printed string.
  EXPECT_EQ(show(Meta{R::String{"a\"b\n"}}), "(Region.String \"a\\\"b\\n\")");
  EXPECT_EQ(show(tree()),
            "(Region.Assoc\n"
            "   [(\"model\", (Region.Assoc [(\"x\", (Region.Term 1)); (\"y\", (Region.Term 2))]));\n"
            "     (\"model_eval\", (Region.Term 3));\n"
            "     (\"str\",\n"
            "      (Region.List\n"
            "         [(Region.String \"a\"); Region.Null; (Region.Bool false);\n"
            "           (Region.Term 4)]))\n"
            "     ])");
  EXPECT_EQ(R::show_status(pp_term, pp_ty, Status{R::Feasibility_check_failed{"no \"model\""}}),
            "(Region.Feasibility_check_failed \"no \\\"model\\\"\")");
  // A default model prints representable = false.
  Model::t_poly<term, ty> m;
  EXPECT_EQ(R::show_status(pp_term, pp_ty, Status{R::Feasible<term, ty>{m}}),
            "(Region.Feasible\n"
            "   { tys = []; consts = []; funs = []; representable = false;\n"
            "     completed = false; ty_subst = [] })");
  // The default layout of show breaks before status.
  EXPECT_EQ(show(Region{{1, 2}, 3, {}, R::Unknown{}}),
            "{ Region.constraints = [1; 2]; invariant = 3; meta = [];\n  status = Region.Unknown }");
}

TEST_F(RegionTest, RationalsNormaliseOnReading) {
  // Builds a Real by hand, as constructor 3 over a [numerator; denominator] pair of Z values, so
  // that unnormalised pairs can be given to the reader.
  auto real = [](int num, int den) {
    Enc::t e = Enc::create();
    auto pair = Enc::array(e, {Z::to_braxel(e, Z::t(num)), Z::to_braxel(e, Z::t(den))});
    return Enc::finalize_copy(e, Enc::cstor(e, 3, {pair}));
  };
  // 2/4 reduces to 1/2, a zero denominator gives +inf, and -6/3 reduces to the integer -2.
  EXPECT_EQ(show(decode(r_meta(), real(2, 4))), "(Region.Real 1/2)");
  EXPECT_EQ(show(decode(r_meta(), real(1, 0))), "(Region.Real +inf)");
  EXPECT_EQ(show(decode(r_meta(), real(-6, 3))), "(Region.Real -2)");
}

TEST_F(RegionTest, RoundTrips) {
  // The five-character string keeps its embedded NUL because of the explicit length; the empty
  // List is covered as well.
  for (const Meta& m : {Meta{R::Null{}}, Meta{R::Bool{false}}, Meta{R::Int{Z::t(0)}}, Meta{R::Int{Z::t(-5)}},
                        Meta{R::String{std::string("q\"\n\0z", 5)}}, tree(), Meta{R::List<term>{}}})
    EXPECT_EQ(show(decode(r_meta(), encode(w_meta(), m))), show(m));
  // A key that occurs twice keeps both entries in order.
  Meta twice = R::Assoc<term>{{{"k", R::Term<term>{1}}, {"k", R::Term<term>{2}}}};
  Meta back = decode(r_meta(), encode(w_meta(), twice));
  ASSERT_EQ(std::get<R::Assoc<term>>(back).entries.size(), 2u);
  EXPECT_EQ(show(back), show(twice));

  // The model inside Feasible is non-default, so the region round trip also checks the model
  // codec.
  Model::t_poly<term, ty> model;
  model.completed = true;
  model.ty_subst = {{orvanex::api::Uid::persistent("a"), "int"}};
  Region r{{10, 11}, 12, {{"model_eval", R::Term<term>{13}}, {"k", R::Null{}}}, R::Feasible<term, ty>{model}};
  Region rb = decode(r_region(), encode(w_region(), r));
  EXPECT_EQ(show(rb), show(r));
  // std::get<1> throws unless the decoded status is the alternative that holds the model.
  EXPECT_TRUE(Model::equal_t_poly(eq_term, eq_ty, std::get<1>(rb.status).model, model));
}

TEST_F(RegionTest, WriteOrder) {
  // Status, then the metadata (each value before its entry), the invariant,
  // the constraints and last the region's array.
  Region r{{5}, 6, {{"k", R::Term<term>{7}}}, R::Feasibility_check_failed{"m"}};
  // A change to the write order shifts every later offset and pointer, so this whole string has to
  // be updated together.
  EXPECT_EQ(hex(encode(w_region(), r)),
            "B2 41 6D "        // 0: status
            "B6 17 "           // 3: Term 7
            "62 41 6B F4 "        // 5: ["k"; ptr 3]
            "61 F4 "              // 9: the meta array
            "61 15 "              // 11: the constraints
            "64 F2 16 F6 FF 01 "  // 13: [ptr 11; 6; ptr 9; ptr 0]
            "05");
}

TEST_F(RegionTest, ReaderFailures) {
  // Shared message prefixes for status and meta failures; each case appends the reader's
  // description of what it found.
  const std::string st = "expected value of type status (defined in at File \"src/lib/common/region\", line 3, "
                         "characters 0-232), got ";
  const std::string me = "expected value of type meta (defined in at File \"src/lib/common/region\", line 10, "
                         "characters 0-248), got ";
  struct Case {
    std::string doc;
    std::string message;
  };
  // Status cases: wrong indices, a wrong argument count, an array, and a string slot holding an
  // integer.
  const Case status_cases[] = {
      {doc(bytes({0xb0, 0x11}), 0), st + "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))"},
      {doc(bytes({0xa1}), 0), st + "(Cstor0 1)"},
      {doc(bytes({0xa2}), 0), st + "(Cstor0 2)"},
      {doc(bytes({0xb3, 0x41, 'x'}), 0), st + "(CstorN (3, <braxel.cursor :off=1 :num-items=1>))"},
      {doc(bytes({0xc2, 0x00}), 0), st + "(CstorN (2, <braxel.cursor :off=2 :num-items=0>))"},
      {doc(bytes({0x60}), 0), st + "(Array <braxel.cursor :off=1 :num-items=0>)"},
      {doc(bytes({0xb2, 0x11}), 0), "Braxel: decode: expected string at offset=0x1"},
  };
  // The hex of each failing document is streamed so that a mismatch shows which case broke.
  for (const auto& c : status_cases) EXPECT_EQ(codec_error([&] { decode(r_status(), c.doc); }), c.message) << hex(c.doc);
  // Meta cases: wrong indices, a bare string, payloads of the wrong kind, and Assoc entries that
  // are not pairs.
  const Case meta_cases[] = {
      {doc(bytes({0xa1}), 0), me + "(Cstor0 1)"},
      {doc(bytes({0xb8, 0x11}), 0), me + "(CstorN (8, <braxel.cursor :off=1 :num-items=1>))"},
      {doc(bytes({0xb0, 0x11}), 0), me + "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))"},
      {doc(bytes({0x41, 'x'}), 0), me + "(String <slice len=1>)"},
      {doc(bytes({0xb1, 0x11}), 0), "Braxel: decode: expected bool at offset=0x1"},
      {doc(bytes({0xb4, 0x11}), 0), "Braxel: decode: expected string at offset=0x1"},
      // An Assoc entry of three items.
      {doc(bytes({0x63, 0x41, 'k', 0xa0, 0xa0, 0x61, 0xf5, 0xb5, 0xf2}), 7), "expected 2-tuple"},
      // An Assoc entry of one item.
      {doc(bytes({0x61, 0x41, 'k', 0x61, 0xf3, 0xb5, 0xf2}), 5), "expected 2-tuple"},
  };
  for (const auto& c : meta_cases) EXPECT_EQ(codec_error([&] { decode(r_meta(), c.doc); }), c.message) << hex(c.doc);
  // Extra arguments are ignored.
  EXPECT_EQ(show(decode(r_meta(), doc(bytes({0xc6, 0x02, 0x15, 0x16}), 0))), "(Region.Term 5)");
  // A trailing argument after the message is ignored as well.
  EXPECT_EQ(R::show_status(pp_term, pp_ty, decode(r_status(), doc(bytes({0xc2, 0x02, 0x41, 'm', 0x00}), 0))),
            "(Region.Feasibility_check_failed \"m\")");
}

TEST_F(RegionTest, ShortAndLongRegionArrays) {
  // [[]; 6; []; Unknown; 9]: the fifth item is ignored.
  Region r = decode(r_region(), doc(bytes({0x60, 0x60, 0x65, 0xf2, 0x16, 0xf3, 0xa0, 0x19}), 2));
  EXPECT_EQ(show(r), "{ Region.constraints = []; invariant = 6; meta = []; status = Region.Unknown\n  }");
  // Three items: the status is missing.
  EXPECT_EQ(codec_error([&] { decode(r_region(), doc(bytes({0x60, 0x60, 0x63, 0xf2, 0x16, 0xf3}), 2)); }),
            "Braxel: cursor: no more elements");
  // One item: the invariant is missing (nothing past the array is read).
  EXPECT_EQ(codec_error([&] { decode(r_region(), doc(bytes({0x60, 0x61, 0xf1, 0x16}), 1)); }),
            "Braxel: cursor: no more elements");
  // An empty array fails on its first field.
  EXPECT_EQ(codec_error([&] { decode(r_region(), doc(bytes({0x60}), 0)); }), "Braxel: cursor: no more elements");
  // A bare integer at the root is not an array.
  EXPECT_EQ(codec_error([&] { decode(r_region(), doc(bytes({0x16}), 0)); }), "Braxel: decode: expected array at offset=0x0");
}

TEST_F(RegionTest, MapAndIter) {
  // This metadata holds no Term, so neither iter_meta nor the term function of map_meta is ever
  // called.
  Meta plain = R::Assoc<term>{{{"a", R::List<term>{{R::Int{Z::t(3)}, R::String{"s"}}}}, {"b", R::Bool{true}}}};
  int calls = 0;
  R::iter_meta([&](const term&) { ++calls; }, plain);
  EXPECT_EQ(calls, 0);
  // The mapped metadata has string terms, so it is printed with pp_ty. Its text matches the
  // original because no term was there to change.
  auto mapped = R::map_meta([](const term& t) { return std::to_string(t); }, plain);
  EXPECT_EQ(R::show_meta(pp_ty, mapped), show(plain));

  std::vector<term> seen;
  R::iter_meta([&](const term& t) { seen.push_back(t); }, tree());
  EXPECT_EQ(seen, (std::vector<term>{1, 2, 3, 4}));

  Model::t_poly<term, ty> model;
  // One constant 100 whose symbol has type int in both its schema and its own type.
  model.consts = {{{{orvanex::api::Uid::persistent("c"), {{}, "int"}}, {}, "int"}, 100}};
  Region r{{1, 2}, 3, {{"m", tree()}}, R::Feasible<term, ty>{model}};
  std::vector<std::string> order;
  R::iter_t_poly([&](const term& t) { order.push_back(std::to_string(t)); },
                 [&](const ty& t) { order.push_back(t); }, r);
  // iter visits constraints 1 and 2, invariant 3, the metadata terms 1 to 4, and then the model's
  // symbol types followed by its term 100.
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "4", "int", "int", "100"}));
  order.clear();
  auto m = R::map_t_poly(
      [&](const term& t) {
        order.push_back(std::to_string(t));
        return t + 1;
      },
      [&](const ty& t) {
        order.push_back(t);
        return t + "!";
      },
      r);
  // Status first (the model: term, then the symbol's type and schema), then the metadata,
  // the invariant and the constraints.
  EXPECT_EQ(order, (std::vector<std::string>{"100", "int", "int", "1", "2", "3", "4", "3", "1", "2"}));
  // The invariant 3 plus 1 gives 4.
  EXPECT_EQ(m.invariant, 4);
  // The constant symbol's own type inside the Feasible model was mapped too.
  EXPECT_EQ(std::get<1>(m.status).model.consts[0].first.ty, "int!");
}

}  // namespace
