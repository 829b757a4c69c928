// Declarations over stand-in types, and the committed declaration fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/decl.hpp"
#include "tests/api/common/fixtures.hpp"

namespace {

using namespace fixtures;
namespace DL = orvanex::api::common::Decl;
namespace TV = orvanex::api::Ty_view;

using Decl = DL::t_poly<term, ty>;
using Def_poly = TV::def_poly<ty>;

class DeclTest : public ::testing::Test {
 protected:
  // Each test runs after Decl's init.
  void SetUp() override { DL::init(); }
};

// writer and reader bind the fixture term and type codecs, so tests encode and decode a whole
// declaration.
auto writer() {
  return [](Enc::t& e, const Decl& d) { return DL::t_poly_to_braxel(w_term, w_ty, e, d); };
}
auto reader() {
  return [](Dec::t& d, Dec::offset o) { return DL::t_poly_of_braxel(r_term, r_ty, d, o); };
}
std::string show(const Decl& d) { return DL::show_t_poly(pp_term, pp_ty, d); }

// type t = C of a, with parameter a and timeout 5.
Def_poly ty_def() {
  // A single constructor C with one argument, a, and no labels or doc.
  TV::adt_row<Uid::t, ty> row{Uid::persistent("C"), std::nullopt, {"a"}, std::nullopt};
  // The trailing 5 is the timeout. The printer test shows it as (Some 5).
  return Def_poly{Uid::persistent("t"), {A()}, TV::Algebraic<Uid::t, ty, orvanex::api::Void::t>{{row}}, std::nullopt, 5};
}

TEST_F(DeclTest, FixturesOfEveryCase) {
  struct Case {
    const char* name;
    Decl value;
  };
  // Each name is a committed fixture read by read(). The values are built so the fixtures must
  // agree with them in both directions.
  const Case cases[] = {
      {"decl_fun", DL::Fun<term, ty>{def()}},
      {"decl_ty", DL::Ty<term, ty>{ty_def()}},
      {"decl_theorem", DL::Theorem<term, ty>{{def(), false, false, false, false, false, {}, false, {{}, 0}}}},
      {"decl_rule_specs", DL::Rule_spec<term, ty>{{false, true, false, def(), {}}}},
      {"decl_verify", DL::Verify<term, ty>{{def(), false, false, std::nullopt, false, {}, std::nullopt}}},
  };
  for (const auto& c : cases) {
    std::string file = read(c.name);
    // A missing or empty fixture stops this case instead of passing on nothing.
    ASSERT_FALSE(file.empty()) << c.name;
    Decl back = decode(reader(), file);
    EXPECT_EQ(back.index(), c.value.index()) << c.name;
    EXPECT_EQ(show(back), show(c.value)) << c.name;
    // Re-encoding must reproduce the committed bytes exactly, not merely something that reads back
    // equal.
    EXPECT_EQ(hex(encode(writer(), c.value)), hex(file)) << c.name;
    // The name must survive decoding for every case.
    EXPECT_TRUE(Uid::equal(DL::name(back), DL::name(c.value))) << c.name;
  }
}

TEST_F(DeclTest, Names) {
  EXPECT_EQ(Uid::show_full(DL::name(Decl{DL::Fun<term, ty>{def()}})), "f/3");
  Decl t = DL::Ty<term, ty>{ty_def()};
  EXPECT_EQ(Uid::show_full(DL::name(decode(reader(), encode(writer(), t)))), "t");
  // A rule specification's name is its link's, the fourth field.
  Def other = def();
  // Only the linked definition's name changes. The declaration's name is taken from it.
  other.f_name = Uid::persistent("linked");
  Decl r = DL::Rule_spec<term, ty>{{true, true, true, other, {}}};
  // The same rule applies to Theorem and Verify below: each takes its name from the definition it
  // holds.
  EXPECT_EQ(Uid::show_full(DL::name(r)), "linked");
  Decl th = DL::Theorem<term, ty>{{other, false, false, false, false, false, {}, false, {{}, 0}}};
  EXPECT_EQ(Uid::show_full(DL::name(th)), "linked");
  Decl v = DL::Verify<term, ty>{{other, false, false, std::nullopt, false, {}, std::nullopt}};
  EXPECT_EQ(Uid::show_full(DL::name(v)), "linked");
}

TEST_F(DeclTest, Printer) {
  // The printed form is multi-line and shows parameters, constructor rows and timeout.
  EXPECT_EQ(show(DL::Ty<term, ty>{ty_def()}),
            "(Ty\n   { name = t; params = [a];\n     decl = (Algebraic [{ c = C; labels = None; args = [a]; doc = None "
            "}]);\n     clique = None; timeout = (Some 5) })");
  std::string fun = show(DL::Fun<term, ty>{def()});
  EXPECT_EQ(fun.substr(0, 24), "(Fun\n   { f_name = `f/3`");
  EXPECT_EQ(show(DL::Verify<term, ty>{{def(), false, false, std::nullopt, false, {}, std::nullopt}}).substr(0, 8),
            "(Verify\n");
}

TEST_F(DeclTest, ReaderFailures) {
  const std::string msg = "expected value of type t_poly (defined in at File \"src/lib/common/decl\", line 1, "
                          "characters 0-307), got ";
  struct Case {
    std::string doc;
    std::string message;
  };
  // The constructor indexes run from Fun at 0 to Verify at 4. So one-item index 5, zero-item index
  // 0, index 1 with no items, an empty array and an integer are each rejected with this message.
  const Case cases[] = {
      {doc(bytes({0xb5, 0x11}), 0), msg + "(CstorN (5, <braxel.cursor :off=1 :num-items=1>))"},
      {doc(bytes({0xa0}), 0), msg + "(Cstor0 0)"},
      {doc(bytes({0xc1, 0x00}), 0), msg + "(CstorN (1, <braxel.cursor :off=2 :num-items=0>))"},
      {doc(bytes({0x60}), 0), msg + "(Array <braxel.cursor :off=1 :num-items=0>)"},
      {doc(bytes({0x11}), 0), msg + "(Int 1L)"},
      // A payload that fails in its own reader.
      {doc(bytes({0xb0, 0x11}), 0), "Braxel: decode: expected array at offset=0x1"},
  };
  for (const auto& c : cases) EXPECT_EQ(codec_error([&] { decode(reader(), c.doc); }), c.message) << hex(c.doc);

  // Index 1 with two arguments: the first is the type definition.
  std::string one = read("decl_ty");
  // The fixture ends with B1 <pointer> <trailer>: rewrite it as C1 02 <pointer> 11.
  ASSERT_EQ(static_cast<unsigned char>(one[one.size() - 3]), 0xb1);
  // This keeps everything before the fixture's final three bytes, that is, before the B1
  // constructor.
  std::string body = one.substr(0, one.size() - 3);
  // top is where the new two-argument constructor will start, and it becomes the document's root.
  auto top = static_cast<std::int64_t>(body.size());
  // The one-byte pointer after B1 stands at top + 1.
  std::int64_t target = top - (static_cast<unsigned char>(one[one.size() - 2]) & 0x0f);
  body += bytes({0xc1, 0x02});
  ptr(body, target);
  // The second argument, the integer 1, is ignored by the reader.
  body += bytes({0x11});
  Decl two = decode(reader(), doc(body, top));
  // Decoding keeps the first argument, giving the same Ty declaration as the one-argument fixture.
  EXPECT_EQ(show(two), show(DL::Ty<term, ty>{ty_def()}));
}

TEST_F(DeclTest, MapAndIterDispatch) {
  Decl f = DL::Fun<term, ty>{def()};
  std::vector<std::string> seen;
  DL::iter_t_poly([&](const term& t) { seen.push_back(std::to_string(t)); }, [&](const ty& t) { seen.push_back(t); },
                  f);
  // For a function, iteration visits the definition's pieces in this order, ending with its body
  // term 7.
  EXPECT_EQ(seen, (std::vector<std::string>{"a -> a", "int", "7"}));
  auto m = DL::map_t_poly([](const term& t) { return t * 10; }, [](const ty& t) { return t + "'"; },
                          Decl{DL::Ty<term, ty>{ty_def()}});
  // Mapping may change the type parameter. Here it stays std::string, and the static_assert pins
  // the result type.
  static_assert(std::is_same_v<decltype(m), DL::t_poly<term, std::string>>);
  ASSERT_EQ(m.index(), 1u);
  // The mapped row's argument "a" becomes "a'".
  const auto& rows = std::get<TV::Algebraic<Uid::t, ty, orvanex::api::Void::t>>(std::get<1>(m).def.decl).rows;
  EXPECT_EQ(rows[0].args, (std::vector<ty>{"a'"}));
  EXPECT_EQ(Uid::show_full(DL::name(m)), "t");
  seen.clear();
  DL::iter_t_poly([&](const term&) { seen.push_back("term"); }, [&](const ty& t) { seen.push_back(t); },
                  Decl{DL::Ty<term, ty>{ty_def()}});
  // The type declaration holds only the type a, so the term callback never fires.
  EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
  auto mf = DL::map_t_poly([](const term& t) { return t * 10; }, [](const ty& t) { return t; }, f);
  // The function body 7 becomes 70.
  EXPECT_EQ(std::get<0>(mf).def.f_body, 70);
}

}  // namespace
