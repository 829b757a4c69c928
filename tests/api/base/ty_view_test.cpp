/*
 * Tests Ty_view's generic type views and definitions with plain strings as type payloads. It
 * covers printing, one-level hashing, equality and order, and map and iter over payloads. It also
 * checks the braxel codecs against committed fixtures and pinned bytes. Helper lambdas supply the
 * per-payload printer, writer, reader, equality, comparison and hash that each generic function
 * takes. option_def, point_def and builtin_def build the definitions whose encodings are compared
 * with files from vocab_fixture.
 */
#include "api/base/ty_view.hpp"

#include <gtest/gtest.h>

#include "api/base/hash.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "tests/api/base/vocab_support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace TV = orvanex::api::Ty_view;
namespace Hs = orvanex::api::Hash;
namespace Bd = orvanex::api::Builtin_data;
namespace Builtin = orvanex::api::Builtin;
namespace Imm = orvanekit::braxel::Immediate;
using Fmt = orvanekit::pp::Formatter;

// SetUp runs vocab_support::init before each test.
class Ty_view : public ::testing::Test {
 protected:
  void SetUp() override { vocab_support::init(); }
};

// Types are plain strings in these tests.
using view = TV::view<std::string, std::string, std::string>;
using def = TV::def_poly<std::string>;

const auto pp_s = [](Fmt& f, const std::string& s) { f.string(s); };
const auto w_s = [](Enc::t&, const std::string& s) { return Imm::string(s); };
const auto r_s = [](Dec::t& d, Dec::offset o) { return Dec::string(d, o); };
const auto eq_s = [](const std::string& a, const std::string& b) { return a == b; };
// Three-way string comparison reduced to -1, 0 or 1.
const auto cmp_s = [](const std::string& a, const std::string& b) { return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1); };
const auto h_s = [](const std::string& s) { return Hs::hash_string(s); };

// show_view takes one printer per payload slot; here all three print strings.
std::string show_v(const view& v) { return TV::show_view(pp_s, pp_s, pp_s, v); }

TEST_F(Ty_view, ViewPrinting) {
  Uid::t list = pers("list");
  EXPECT_EQ(show_v(TV::Constr<std::string, std::string, std::string>{list, {"a"}}), "(Constr (list, [a]))");
  EXPECT_EQ(show_v(TV::Var<std::string, std::string, std::string>{"a"}), "(Var a)");
  EXPECT_EQ(show_v(TV::Arrow<std::string, std::string, std::string>{"l", "a", "b"}), "(Arrow (l, a, b))");
  EXPECT_EQ(show_v(TV::Tuple<std::string, std::string, std::string>{{"a", "b"}}), "(Tuple [a; b])");
  EXPECT_EQ(show_v(TV::Tuple<std::string, std::string, std::string>{{}}), "(Tuple [])");
  // A local identifier prints with its number after a slash, and a persistent one as its bare
  // name.
  EXPECT_EQ(show_v(TV::Constr<std::string, std::string, std::string>{local("Map.t", 4), {"k", "v"}}),
            "(Constr (Map.t/4, [k; v]))");
}

TEST_F(Ty_view, HashOneLevel) {
  using V = TV::Var<std::string, std::string, std::string>;
  using T = TV::Tuple<std::string, std::string, std::string>;
  using A = TV::Arrow<std::string, std::string, std::string>;
  using C = TV::Constr<std::string, std::string, std::string>;
  // Hashes one level only. Each constructor mixes a tag (Var 10, Arrow 20, Tuple 30, Constr 40)
  // with its part hashes. Lists are hashed from the seed 66 with one combine2 per element.
  auto h = [](const view& v) { return TV::hash_view(h_s, h_s, h_s, v); };
  EXPECT_EQ(h(V{"x"}), Hs::combine2(10, Hs::hash_string("x")));
  EXPECT_EQ(h(T{{}}), Hs::combine2(30, 66));
  EXPECT_EQ(h(T{{"a"}}), Hs::combine2(30, Hs::combine2(66, Hs::hash_string("a"))));
  EXPECT_EQ(h(A{"l", "a", "b"}),
            Hs::combine4(20, Hs::hash_string("l"), Hs::hash_string("a"), Hs::hash_string("b")));
  Uid::t c = pers("list");
  EXPECT_EQ(h(C{c, {"a"}}), Hs::combine3(40, Uid::hash(c), Hs::combine2(66, Hs::hash_string("a"))));
  // Equal part hashes, different constructors.
  auto one = [](const std::string&) -> std::int64_t { return 66; };
  EXPECT_NE(TV::hash_view(one, one, one, view{V{"x"}}), TV::hash_view(one, one, one, view{T{{}}}));
  // Results stay non-negative with several arguments too.
  EXPECT_GE(h(C{c, {"a", "b", "c"}}), 0);
}

TEST_F(Ty_view, ViewEqualityAndOrder) {
  using V = TV::Var<std::string, std::string, std::string>;
  using T = TV::Tuple<std::string, std::string, std::string>;
  using A = TV::Arrow<std::string, std::string, std::string>;
  using C = TV::Constr<std::string, std::string, std::string>;
  auto eq = [](const view& a, const view& b) { return TV::equal_view(eq_s, eq_s, eq_s, a, b); };
  auto cmp = [](const view& a, const view& b) { return TV::compare_view(cmp_s, cmp_s, cmp_s, a, b); };
  Uid::t c = pers("c");
  // Constr values are equal when their identifiers are equal and their argument lists match
  // element by element; pers("c") made twice compares equal.
  EXPECT_FALSE(eq(C{c, {}}, C{c, {"t"}}));
  EXPECT_TRUE(eq(C{c, {"t"}}, C{pers("c"), {"t"}}));
  EXPECT_FALSE(eq(C{c, {"t"}}, C{pers("d"), {"t"}}));
  // Var sorts before every other constructor, whatever its payload.
  for (const view& other : {view{A{"a", "a", "a"}}, view{T{{}}}, view{C{c, {}}}}) EXPECT_LT(cmp(V{"z"}, other), 0);
  // Argument lists order lexicographically: a proper prefix comes first, otherwise the first
  // differing element decides.
  EXPECT_LT(cmp(C{c, {"a"}}, C{c, {"a", "b"}}), 0);
  EXPECT_GT(cmp(C{c, {"b"}}, C{c, {"a", "b"}}), 0);
  // A local identifier sorts before a persistent one here, whatever the arguments.
  EXPECT_LT(cmp(C{local("c", 1), {"z"}}, C{c, {"a"}}), 0);
  EXPECT_EQ(cmp(A{"l", "a", "b"}, A{"l", "a", "b"}), 0);
}

TEST_F(Ty_view, ViewCodec) {
  using A = TV::Arrow<std::string, std::string, std::string>;
  using C = TV::Constr<std::string, std::string, std::string>;
  // Each of the four view kinds survives an encode and decode round trip.
  for (const view& v : {view{A{"l", "a", "b"}}, view{C{pers("list"), {"a", "b"}}},
                        view{TV::Tuple<std::string, std::string, std::string>{{}}},
                        view{TV::Var<std::string, std::string, std::string>{"x"}}}) {
    std::string doc = encode([](Enc::t& e, const view& x) { return TV::view_to_braxel(w_s, w_s, w_s, e, x); }, v);
    view back = decode([](Dec::t& d, Dec::offset o) { return TV::view_of_braxel(r_s, r_s, r_s, d, o); }, doc);
    EXPECT_TRUE(TV::equal_view(eq_s, eq_s, eq_s, back, v)) << show_v(v);
  }
  // Arrow: constructor 1 with three arguments.
  std::string doc = encode([](Enc::t& e, const view& x) { return TV::view_to_braxel(w_s, w_s, w_s, e, x); },
                           view{A{"l", "a", "b"}});
  EXPECT_EQ(hex(doc), "c103416c41614162" "07");
  const std::string loc = "File \"src/core/ty_view\", line 35, characters 0-200";
  // A constructor-1 value carrying two items instead of three is rejected. The message names the
  // view type's location and the cursor found.
  EXPECT_EQ(codec_error([] { decode([](Dec::t& d, Dec::offset o) { return TV::view_of_braxel(r_s, r_s, r_s, d, o); },
                                    bytes({0xc1, 0x02, 0x41, 0x61, 0x41, 0x62, 0x05})); }),
            "expected value of type view (defined in at " + loc +
                "), got (CstorN (1, <braxel.cursor :off=2 :num-items=2>))");
}

// The definitions of the fixtures.
def option_def() {
  // option, with a nullary None and a Some that carries a with label a and a doc string; the
  // clique is option itself and the timeout is 5.
  Uid::t option = local("option", 3), a = local("a", 4);
  using Row = TV::adt_row<Uid::t, std::string>;
  std::vector<Row> rows = {Row{local("None", 5), std::nullopt, {}, std::nullopt},
                           Row{local("Some", 6), std::vector<Uid::t>{a}, {"a"}, "the value"}};
  return def{option, {a}, TV::Algebraic<Uid::t, std::string, orvanex::api::Void::t>{rows},
             orvanex::api::Clique::t{option}, 5};
}

def point_def() {
  using Row = TV::rec_row<Uid::t, std::string>;
  // Record rows: the field identifier, its type payload and an optional doc.
  std::vector<Row> rows = {Row{local("x", 9), "int", std::nullopt}, Row{local("y", 10), "int", "ordinate"}};
  return def{local("point", 8), {}, TV::Record<Uid::t, std::string, orvanex::api::Void::t>{rows}, std::nullopt,
             std::nullopt};
}

def builtin_def() {
  // A builtin int type with no parameters and no clique, and a timeout of 2.
  Builtin::Ty::t ty{builtin("int", Bd::Special{"int"}), Bd::Special{"int"}};
  return def{ty.id, {}, TV::Builtin<Uid::t, std::string, orvanex::api::Void::t>{ty}, std::nullopt, 2};
}

std::string encode_def(const def& d) {
  // def_poly_to_braxel takes a single writer, because a definition's only payload slot is its
  // type.
  return encode([](Enc::t& e, const def& x) { return TV::def_poly_to_braxel(w_s, e, x); }, d);
}
def decode_def(std::string s) {
  return decode([](Dec::t& d, Dec::offset o) { return TV::def_poly_of_braxel(r_s, d, o); }, std::move(s));
}
std::string show_def(const def& d) { return TV::show_def_poly(pp_s, d); }

// For each definition, the encoding must equal the fixture's bytes. Decoding the fixture must
// print the same, and the decoded name must match in full.
TEST_F(Ty_view, DefinitionsMatchFixtures) {
  struct Case {
    const char* fixture;
    def d;
  };
  for (const Case& c : {Case{"def_algebraic", option_def()}, Case{"def_record", point_def()},
                        Case{"def_builtin", builtin_def()}}) {
    std::string doc = vocab_fixture(c.fixture);
    EXPECT_EQ(hex(encode_def(c.d)), hex(doc)) << c.fixture;
    def back = decode_def(doc);
    EXPECT_EQ(show_def(back), show_def(c.d)) << c.fixture;
    EXPECT_EQ(Uid::show_full(TV::name(back)), Uid::show_full(c.d.name));
  }
  // The timeout and clique, written first, open the buffer.
  EXPECT_EQ(hex(vocab_fixture("def_algebraic").substr(0, 2)), "6115");
}

TEST_F(Ty_view, DefinitionPrinting) {
  // The printer breaks long values across lines; the expected text is exact, indentation included.
  EXPECT_EQ(show_def(option_def()),
            "{ name = option/3; params = [a/4];\n"
            "  decl =\n"
            "  (Algebraic\n"
            "     [{ c = None/5; labels = None; args = []; doc = None };\n"
            "       { c = Some/6; labels = (Some [a/4]); args = [a];\n"
            "         doc = (Some \"the value\") }\n"
            "       ]);\n"
            "  clique = (Some {option/3}); timeout = (Some 5) }");
  // Skolem prints bare, and an absent clique or timeout prints as None.
  EXPECT_EQ(show_def(def{pers("s"), {}, TV::Skolem<Uid::t, std::string, orvanex::api::Void::t>{}, std::nullopt,
                         std::nullopt}),
            "{ name = s; params = []; decl = Skolem; clique = None; timeout = None }");
  // An alias, with a target type that can hold a value.
  using AD = TV::decl<Uid::t, std::string, std::string>;
  AD inner = TV::Other<Uid::t, std::string, std::string>{};
  AD alias = TV::Alias<Uid::t, std::string, std::string>{"target", inner};
  // An alias prints its target and the re-exported decl as an option.
  EXPECT_EQ(TV::show_decl(Uid::pp, pp_s, pp_s, alias), "Alias {target = target; reexport_def = (Some Other)}");
}

TEST_F(Ty_view, DeclLayouts) {
  using AD = TV::decl<Uid::t, std::string, std::string>;
  auto enc = [](const AD& d) {
    return encode([](Enc::t& e, const AD& x) { return TV::decl_to_braxel(Uid::to_braxel, w_s, w_s, e, x); }, d);
  };
  auto dec = [](std::string s) {
    return decode([](Dec::t& d, Dec::offset o) { return TV::decl_of_braxel(Uid::of_braxel, r_s, r_s, d, o); },
                  std::move(s));
  };
  // Skolem and Other have fixed two-byte encodings.
  EXPECT_EQ(hex(enc(TV::Skolem<Uid::t, std::string, std::string>{})), "a300");
  EXPECT_EQ(hex(enc(TV::Other<Uid::t, std::string, std::string>{})), "a500");
  // An alias re-exporting an alias of a skolem: written and read back.
  AD nested = TV::Alias<Uid::t, std::string, std::string>{"t1", AD{TV::Skolem<Uid::t, std::string, std::string>{}}};
  AD outer = TV::Alias<Uid::t, std::string, std::string>{"t0", nested};
  std::string doc = enc(outer);
  // The inner option's array, the inner alias, the outer option's array, the outer alias.
  EXPECT_EQ(hex(doc), "61a3" "c202427431f6" "61f6" "c202427430f6" "05");
  EXPECT_EQ(TV::show_decl(Uid::pp, pp_s, pp_s, dec(doc)), TV::show_decl(Uid::pp, pp_s, pp_s, outer));
  // Labels present but empty: a one-item array holding an empty array.
  using Row = TV::adt_row<Uid::t, std::string>;
  std::string row = encode([](Enc::t& e, const Row& r) { return TV::adt_row_to_braxel(Uid::to_braxel, w_s, e, r); },
                           Row{pers("C"), std::vector<Uid::t>{}, {}, std::nullopt});
  // doc is null; args, then labels (the empty list and its option), then c.
  EXPECT_EQ(hex(row), "60" "6061f1" "624143a1" "64f4f7fa02" "04");
  const std::string loc = "File \"src/core/ty_view\", line 21, characters 0-391";
  struct Bad {
    std::string doc;
    std::string got;
  };
  // Each document carries a tag or shape that the decl type does not accept. The message quotes
  // the location and what was found.
  for (const Bad& b : std::vector<Bad>{
           {bytes({0xa4, 0x00}), "(Cstor0 4)"},
           {bytes({0xa0, 0x00}), "(Cstor0 0)"},
           {bytes({0xa2, 0x00}), "(Cstor0 2)"},
           {bytes({0xb3, 0x02, 0x01}), "(CstorN (3, <braxel.cursor :off=1 :num-items=1>))"},
           {bytes({0xb6, 0x02, 0x01}), "(CstorN (6, <braxel.cursor :off=1 :num-items=1>))"},
           {bytes({0xb2, 0x02, 0x01}), "(CstorN (2, <braxel.cursor :off=1 :num-items=1>))"},
           {bytes({0x60, 0x00}), "(Array <braxel.cursor :off=1 :num-items=0>)"},
       })
    EXPECT_EQ(codec_error([&] { dec(b.doc); }), "expected value of type decl (defined in at " + loc + "), got " + b.got)
        << hex(b.doc);
  // The re-exported body must be null or a one-item array.
  EXPECT_EQ(codec_error([&] { dec(bytes({0xc2, 0x02, 0x41, 0x74, 0x01, 0x04})); }),
            "expected an option (null or 1-item list)");
}

TEST_F(Ty_view, AliasInDefinitionFails) {
  // Decoding the def_alias fixture must fail. def_poly's decls carry Void as their third
  // parameter, so reading an alias body trips an assertion located in src/core/void.
  try {
    decode_def(vocab_fixture("def_alias"));
    FAIL() << "no failure";
  } catch (const orvanekit::common::Assert_failure& e) {
    EXPECT_EQ(e.line(), 8);
    EXPECT_EQ(e.file(), "src/core/void");
  }
}

TEST_F(Ty_view, DeepBodiesStopCleanly) {
  using AD = TV::decl<Uid::t, std::string, std::string>;
  AD d = TV::Other<Uid::t, std::string, std::string>{};
  // 200 nested aliases around Other, twice the depth limit set below.
  for (int i = 0; i < 200; ++i) d = TV::Alias<Uid::t, std::string, std::string>{"t", d};
  std::string doc =
      encode([](Enc::t& e, const AD& x) { return TV::decl_to_braxel(Uid::to_braxel, w_s, w_s, e, x); }, d);
  // Caps the recursion depth at 100 in this scope, so decoding the 200-deep body throws
  // Stack_overflow instead of overrunning the real stack.
  orvanekit::common::Scoped_depth_limit limit(100);
  EXPECT_THROW(
      decode([](Dec::t& dd, Dec::offset o) { return TV::decl_of_braxel(Uid::of_braxel, r_s, r_s, dd, o); }, doc),
      orvanekit::common::Stack_overflow);
}

TEST_F(Ty_view, MapAndIterOverTypes) {
  def d = option_def();
  // Maps each type payload to ten times its length. Names, labels and docs carry over unchanged,
  // so Some's argument a becomes 10.
  auto mapped = TV::map_def_poly([](const std::string& s) { return static_cast<std::int64_t>(s.size() * 10); }, d);
  static_assert(std::is_same_v<decltype(mapped), TV::def_poly<std::int64_t>>);
  const auto pp_i = [](Fmt& f, const std::int64_t& n) { f.printf("%d", n); };
  EXPECT_EQ(TV::show_def_poly(pp_i, mapped),
            "{ name = option/3; params = [a/4];\n"
            "  decl =\n"
            "  (Algebraic\n"
            "     [{ c = None/5; labels = None; args = []; doc = None };\n"
            "       { c = Some/6; labels = (Some [a/4]); args = [10];\n"
            "         doc = (Some \"the value\") }\n"
            "       ]);\n"
            "  clique = (Some {option/3}); timeout = (Some 5) }");
  // The mapped definition keeps the same name identifier, checked with same rather than by
  // printing.
  EXPECT_TRUE(mapped.name.same(d.name));
  std::vector<std::string> seen;
  def p = point_def();
  // iter visits the type payloads in row order: x's int, then y's.
  TV::iter_def_poly([&](const std::string& s) { seen.push_back(s); }, p);
  EXPECT_EQ(seen, (std::vector<std::string>{"int", "int"}));
  // A view: the constructor's identifier stays, its arguments are mapped.
  view v = TV::Constr<std::string, std::string, std::string>{pers("list"), {"a", "bb"}};
  auto id = [](const std::string& s) { return s; };
  auto len = [](const std::string& s) { return static_cast<std::int64_t>(s.size()); };
  // map_view takes one function per payload slot; only the third, applied to Constr arguments,
  // changes type here.
  auto mv = TV::map_view(id, id, len, v);
  // Index 3 of the view variant is Constr, the alternative built above.
  const auto& c = std::get<3>(static_cast<const decltype(mv)::variant&>(mv));
  EXPECT_EQ(c.args, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(Uid::show_full(c.c), "list");
}

}  // namespace
