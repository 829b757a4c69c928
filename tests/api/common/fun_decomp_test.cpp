// Function decompositions over stand-in types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/api/common/fixtures.hpp"

namespace {

using namespace fixtures;
namespace FDc = orvanex::api::common::Fun_decomp;

using Decomp = FDc::t_poly<term, ty>;

// Fixture: FDc::init() runs before every test.
class FunDecomp : public ::testing::Test {
 protected:
  void SetUp() override { FDc::init(); }
};

// writer and reader adapt the decomposition codecs to encode/decode by fixing the term and type
// codecs.
auto writer() {
  return [](Enc::t& e, const Decomp& d) { return FDc::t_poly_to_braxel(w_term, w_ty, e, d); };
}
auto reader() {
  return [](Dec::t& d, Dec::offset o) { return FDc::t_poly_of_braxel(r_term, r_ty, d, o); };
}
// Prints with the library's default layout, which is why long decompositions break over several
// lines.
std::string show(const Decomp& d) { return FDc::show_t_poly(pp_term, pp_ty, d); }

// The list printer puts the element count first and never makes "elements" singular, as the
// one-element case shows.
TEST_F(FunDecomp, ListWithLength) {
  auto text = [](const std::vector<term>& l) {
    return C::render([&](Formatter& f) { FDc::pp_list_with_len(pp_term, f, l); });
  };
  EXPECT_EQ(text({1, 2, 3}), "[(3 elements) 1;  2;  3]");
  EXPECT_EQ(text({}), "[(0 elements) ]");
  EXPECT_EQ(text({9}), "[(1 elements) 9]");
  auto w = [](Enc::t& e, const std::vector<term>& l) { return FDc::list_with_len_to_braxel(w_term, e, l); };
  auto r = [](Dec::t& d, Dec::offset o) { return FDc::list_with_len_of_braxel(r_term, d, o); };
  // Exact bytes of the length-carrying list codec.
  EXPECT_EQ(hex(encode(w, std::vector<term>{1, 2})), "62 11 12 02");
  EXPECT_EQ(decode(r, encode(w, std::vector<term>{4, 5, 6})), (std::vector<term>{4, 5, 6}));
  // Mapping keeps the list's length and order and applies the function to each element.
  EXPECT_EQ(FDc::map_list_with_len([](const term& t) { return t + 1; }, std::vector<term>{1, 2}),
            (std::vector<term>{2, 3}));
}

TEST_F(FunDecomp, PrinterAndEmptyRegions) {
  // A decomposition with one argument and no regions.
  Decomp empty{F(), {Var{X(), "int"}}, {}};
  EXPECT_EQ(show(empty), "{ f_id = f/3; f_args = [{ id = x/1; ty = int }]; regions = [(0 elements) ] }");
  // The regions' array is empty and written first.
  EXPECT_EQ(hex(encode(writer(), empty)).substr(0, 2), "60");
  // The failed region prints with its message; the unknown region shows constraint 104, invariant
  // 105 and meta term 106, values MapAndIter relies on.
  Decomp two{F(), {}, {region_failed(), region_unknown()}};
  EXPECT_EQ(show(two),
            "{ f_id = f/3; f_args = [];\n"
            "  regions =\n"
            "  [(2 elements)\n"
            "   { Region.constraints = []; invariant = 103; meta = [];\n"
            "     status = (Region.Feasibility_check_failed \"timeout\") }; \n"
            "   { Region.constraints = [104]; invariant = 105;\n"
            "     meta = [(\"k\", Region.Null); (\"k\", (Region.Term 106))];\n"
            "     status = Region.Unknown }]\n"
            "  }");
}

TEST_F(FunDecomp, RoundTripAndLongArrays) {
  // Three regions of different statuses; comparing printed forms checks every field at once.
  Decomp d{F(), {Var{X(), "int"}, Var{A(), "a"}}, {region_feasible(), region_failed(), region_unknown()}};
  Decomp back = decode(reader(), encode(writer(), d));
  EXPECT_EQ(show(back), show(d));
  ASSERT_EQ(back.regions.size(), 3u);
  EXPECT_EQ(back.regions[2].invariant, 105);
  // A four-item record array decodes from its first three.
  Enc::t e = Enc::create();
  auto regions = Enc::array(e, {});
  auto args = Enc::array(e, {});
  auto id = orvanex::api::Uid::to_braxel(e, F());
  auto top = Enc::array(e, {id, args, regions, Imm::int64(1)});
  Decomp four = decode(reader(), Enc::finalize_copy(e, top));
  // The fourth item is ignored, and the result matches a decomposition with no arguments and no
  // regions.
  EXPECT_EQ(show(four), show(Decomp{F(), {}, {}}));
  // Two items: the regions are missing.
  Enc::t e2 = Enc::create();
  auto args2 = Enc::array(e2, {});
  auto id2 = orvanex::api::Uid::to_braxel(e2, F());
  // Only two items, so reading the regions runs past the end of the array.
  auto short_top = Enc::array(e2, {id2, args2});
  EXPECT_EQ(codec_error([&] { decode(reader(), Enc::finalize_copy(e2, short_top)); }),
            "Braxel: cursor: no more elements");
  // Regions that are not an array.
  Enc::t e3 = Enc::create();
  auto args3 = Enc::array(e3, {});
  auto id3 = orvanex::api::Uid::to_braxel(e3, F());
  // The regions slot holds an integer instead of an array.
  auto bad = Enc::array(e3, {id3, args3, Imm::int64(3)});
  std::string bad_doc = Enc::finalize_copy(e3, bad);
  // Only the first 34 characters are compared, because the message ends with an offset that
  // depends on the document's layout.
  EXPECT_EQ(codec_error([&] { decode(reader(), bad_doc); }).substr(0, 34), "Braxel: decode: expected array at ");
}

TEST_F(FunDecomp, MapAndIter) {
  Decomp d{F(), {Var{X(), "int"}}, {region_unknown()}};
  std::vector<std::string> seen;
  // The term visitor and the type visitor record into the same list, so their interleaving is
  // visible.
  FDc::iter_t_poly([&](const term& t) { seen.push_back(std::to_string(t)); }, [&](const ty& t) { seen.push_back(t); },
                   d);
  // The arguments' types first (never the term procedure), then the regions.
  EXPECT_EQ(seen, (std::vector<std::string>{"int", "104", "105", "106"}));
  seen.clear();
  // map_t_poly visits in the reverse order of iter_t_poly: regions before arguments, and within
  // the region, meta before invariant before constraints.
  auto m = FDc::map_t_poly(
      [&](const term& t) {
        seen.push_back(std::to_string(t));
        return t + 1;
      },
      [&](const ty& t) {
        seen.push_back(t);
        return t + "!";
      },
      d);
  // Regions first, then the arguments.
  EXPECT_EQ(seen, (std::vector<std::string>{"106", "105", "104", "int"}));
  // The function id is carried over, not rebuilt.
  EXPECT_TRUE(m.f_id.same(d.f_id));
  EXPECT_EQ(m.f_args[0].ty, "int!");
  // The invariant 105 plus 1 gives 106.
  EXPECT_EQ(m.regions[0].invariant, 106);
}

}  // namespace
