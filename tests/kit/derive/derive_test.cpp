// The companion facility on the toy types: every shape through every companion.
#include "kit/derive/derive.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/typereg/typereg.hpp"
#include "tests/kit/derive/toys.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace toys;
namespace Dv = orvanekit::derive;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
using orvanekit::common::Assert_failure;
using orvanekit::common::Braxel_error;
using orvanekit::pp::Formatter;

class Toys : public ::testing::Test {
 protected:
  // Runs toys::init() before every Toys test, so each test below starts from that call whatever
  // order the tests run in.
  void SetUp() override { toys::init(); }
};

// Bytes from a list of byte values.
std::string bytes(std::initializer_list<int> bs) {
  // Each value is cast to char, so only its low eight bits are kept; {0x61, 'a'} gives two bytes.
  std::string s;
  for (int b : bs) s.push_back(static_cast<char>(b));
  return s;
}

// A document: the values, then the trailer naming `top` as the top offset.
std::string doc(std::string body, std::int64_t top) {
  // n is the body size before the trailer, so the trailer byte is the distance from `top` back
  // from the last body byte: a 3-byte body with top 0 gets 2, and with top 2 gets 0.
  auto n = static_cast<std::int64_t>(body.size());
  body.push_back(static_cast<char>(n - top - 1));
  return body;
}

// Appends a Pointer to `target` at the end of s.
void ptr(std::string& s, std::int64_t target) {
  // n counts the bytes between the target and the end of s. Below 15 it fits one byte, 0xf0 | n:
  // size 4 with target 0 gives 0xf3. Otherwise 0xff is followed by n - 15 in 7-bit groups, low
  // group first, all but the last with 0x80 set: n = 200 gives u = 185, written as 0xb9 then 0x01.
  std::int64_t n = static_cast<std::int64_t>(s.size()) - target - 1;
  if (n < 15) {
    s.push_back(static_cast<char>(0xf0 | n));
  } else {
    s.push_back(static_cast<char>(0xff));
    for (std::uint64_t u = static_cast<std::uint64_t>(n - 15);; u >>= 7) {
      if (u < 0x80) {
        s.push_back(static_cast<char>(u));
        break;
      }
      s.push_back(static_cast<char>(0x80 | (u & 0x7f)));
    }
  }
}

using orvanex_test::encode;

using orvanex_test::codec_error;

using orvanex_test::decode;

// Printers passed for type parameters; the expected texts show %S printing a string in quotes.
const auto pp_i64 = [](Formatter& f, const std::int64_t& n) { f.printf("%d", n); };
const auto pp_str = [](Formatter& f, const std::string& s) { f.printf("%S", s); };

// ---------------------------------------------------------------------------
// Printers.

TEST_F(Toys, PrintsEveryShape) {
  struct Case {
    shape v;
    const char* text;
  };
  // show_shape breaks a line only when a value is too wide: the last expected text continues the
  // list on a new line indented three spaces.
  const Case cases[] = {
      {Nothing{}, "Nothing"},
      {Single{5}, "(Single 5)"},
      {Single{-7}, "(Single -7)"},
      {Many{"s", 3, false}, "(Many (\"s\", 3, false))"},
      {Rec{"q", 4}, "Rec {a = \"q\"; o = (Some 4)}"},
      {Rec{"", std::nullopt}, "Rec {a = \"\"; o = None}"},
      {Other{}, "Other"},
      {Tup{{1, "z"}}, "(Tup (1, \"z\"))"},
      {Nested{{0, 0, "", false, 0.5}, {}}, "(Nested ({ x = 0; y = 0; label = \"\"; visible = false; w = 0.5 }, []))"},
      {Nested{{1, 2, "p", true, 2.0}, {{"a"}, {"b"}}},
       "(Nested ({ x = 1; y = 2; label = \"p\"; visible = true; w = 2. },\n   [{ name = \"a\" }; { name = \"b\" }]))"},
  };
  for (const auto& c : cases) EXPECT_EQ(show_shape(c.v), c.text);
}

TEST_F(Toys, PrintsRecordsAndEscapes) {
  // Quote, backslash and newline get backslash escapes, and the control byte 1 is printed in the
  // three-digit \001 form.
  EXPECT_EQ(show_point({1, -2, "a\"b\\c\n\x01", true, 1.5}),
            "{ x = 1; y = -2; label = \"a\\\"b\\\\c\\n\\001\"; visible = true; w = 1.5 }");
  EXPECT_EQ(show_wrap({"w"}), "{ name = \"w\" }");
}

TEST_F(Toys, PrintsLongRecordsOnSeveralLines) {
  // A 40-character label makes the record too wide for one line, so its fields are split over
  // lines with a two-space indent.
  point p{123456789, 987654321, std::string(40, 'x'), true, 3.25};
  EXPECT_EQ(show_point(p),
            "{ x = 123456789; y = 987654321;\n  label = \"" + std::string(40, 'x') +
                "\"; visible = true;\n  w = 3.25 }");
}

TEST_F(Toys, PrintsQualifiedNames) {
  // Constructors of the Region types print qualified as Region.; in the record t, only the first
  // field name carries the qualifier.
  EXPECT_EQ(show_status(Null{}), "Region.Null");
  EXPECT_EQ(show_status(Feasible{3}), "(Region.Feasible 3)");
  EXPECT_EQ(toys::show(toys::t{{"a", "b"}, Feasible{1}, std::nullopt}),
            "{ Region.constraints = [\"a\"; \"b\"]; st = (Region.Feasible 1); where = None }");
}

TEST_F(Toys, PrintsTypesWithParameters) {
  box<std::int64_t, std::string> b{{1, 2, 3}, std::string("ty"), {4, "four"}, 9};
  EXPECT_EQ(show_box(pp_i64, pp_str, b),
            "{ terms = [1; 2; 3]; ty = (Some \"ty\"); both = (4, \"four\"); n = 9 }");
  EXPECT_EQ(show_tree(pp_i64, tree<std::int64_t>{Empty<std::int64_t>{}}), "Empty");
  EXPECT_EQ(show_tree(pp_i64, tree<std::int64_t>{Node<std::int64_t>{{1, 2}, "n"}}), "(Node ([1; 2], \"n\"))");
  EXPECT_EQ(show_tree(pp_str, tree<std::string>{Labelled<std::string>{"v", "l"}}), "Labelled {value = \"v\"; label = \"l\"}");
  // Parameter printers reach nested types with parameters, arguments swapped.
  holder<std::int64_t, std::string> h{tree<std::string>{Leaf<std::string>{"leaf"}},
                                      box<std::string, std::int64_t>{{"t"}, std::nullopt, {"u", 8}, 0},
                                      {0, 0, "", false, 0.0}};
  // In holder, b is a box at <string, int64>, so the term printer given to show_holder reaches the
  // box's second parameter: 8 prints as #8 inside both.
  auto custom_term = [](Formatter& f, const std::int64_t& n) { f.printf("#%d", n); };
  EXPECT_EQ(show_holder(custom_term, pp_str, h),
            "{ tr = (Leaf \"leaf\");\n  b = { terms = [\"t\"]; ty = None; both = (\"u\", #8); n = 0 };\n"
            "  p = { x = 0; y = 0; label = \"\"; visible = false; w = 0. } }");
}

TEST_F(Toys, PrintsOpaqueAndRecursiveValues) {
  sexp s = List{{Atom{"a"}, List{{}}, List{{Atom{"b"}}}}};
  EXPECT_EQ(show_sexp(s), "(List [(Atom \"a\"); (List []); (List [(Atom \"b\")])])");
}

TEST_F(Toys, Arrays) {
  bag b{Dv::Array<std::int64_t>{1, 2}, {}};
  // Arrays print between [| and |] and lists between [ and ]; an empty bag gives [||] and [].
  EXPECT_EQ(show_bag(b), "{ items = [|1; 2|]; names = [] }");
  EXPECT_EQ(show_bag(bag{}), "{ items = [||]; names = [] }");
  // Written as lists, the later field first.
  EXPECT_EQ(encode(bag_to_braxel, b), bytes({0x60, 0x62, 0x11, 0x12, 0x62, 0xf3, 0xf5, 0x02}));
  EXPECT_TRUE(equal_bag(decode(bag_of_braxel, encode(bag_to_braxel, b)), b));
  // Arrays compare item by item: {1, 2} is below {1, 3} at the second item.
  EXPECT_LT(compare_bag(b, bag{Dv::Array<std::int64_t>{1, 3}, {}}), 0);
  pouch<std::int64_t> p{Dv::Array<std::int64_t>{5, 6}};
  // map_pouch changes the item type, here from int64 to string, and keeps the array.
  pouch<std::string> q = map_pouch([](const std::int64_t& n) { return std::to_string(n); }, p);
  EXPECT_EQ(show_pouch(pp_str, q), "{ xs = [|\"5\"; \"6\"|] }");
  // Each declaration in dump_declared ends in a newline, so the search matches a whole entry.
  EXPECT_NE(Dv::dump_declared().find("Toys__Bag.bag = { items : int array; names : string list }\n"), std::string::npos);
}

TEST_F(Toys, RecursiveTypeWithAParameter) {
  using R = rose<std::int64_t>;
  R r = Branch<std::int64_t>{{R{Bud<std::int64_t>{1}}, R{Branch<std::int64_t>{{R{Bud<std::int64_t>{2}}}, "in"}}}, "out"};
  EXPECT_EQ(show_rose(pp_i64, r), "(Branch ([(Bud 1); (Branch ([(Bud 2)], \"in\"))], \"out\"))");
  // map_rose rebuilds every Bud and Branch with the function applied; the static_assert pins the
  // result type to rose<string>.
  auto s = map_rose([](const std::int64_t& n) { return std::to_string(n); }, r);
  static_assert(std::is_same_v<decltype(s), rose<std::string>>);
  EXPECT_EQ(show_rose(pp_str, s), "(Branch ([(Bud \"1\"); (Branch ([(Bud \"2\")], \"in\"))], \"out\"))");
  std::vector<std::int64_t> seen;
  // iter_rose reaches the Bud values in order, descending into the inner Branch between the outer
  // list's items.
  iter_rose([&](const std::int64_t& n) { seen.push_back(n); }, r);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
  auto eq = [](const std::int64_t& a, const std::int64_t& b) { return a == b; };
  // Returns -1, 0 or 1: below gives -1, otherwise a > b converts to 1 or 0.
  auto cmp = [](const std::int64_t& a, const std::int64_t& b) { return a < b ? -1 : a > b; };
  auto w = [](Enc::t&, const std::int64_t& n) { return orvanekit::braxel::Immediate::int64(n); };
  auto rd = [](Dec::t& d, Dec::offset o) { return Dec::int64(d, o); };
  // encode and decode take a writer of (encoder, value) and a reader of (decoder, offset), so the
  // lambdas bind the int64 parameter writer and reader in.
  auto bytes_r = encode([&](Enc::t& e, const R& v) { return rose_to_braxel(w, e, v); }, r);
  R back = decode([&](Dec::t& d, Dec::offset o) { return rose_of_braxel(rd, d, o); }, bytes_r);
  EXPECT_TRUE(equal_rose(eq, back, r));
  EXPECT_EQ(compare_rose(cmp, back, r), 0);
  EXPECT_LT(compare_rose(cmp, R{Bud<std::int64_t>{5}}, r), 0);
}

TEST_F(Toys, InstancesInsideATypeWithoutParameters) {
  // garden uses rose and box at concrete types, so its companions take no parameter functions.
  garden g{rose<std::string>{Branch<std::string>{{rose<std::string>{Bud<std::string>{"x"}}}, "b"}},
           box<std::int64_t, bool>{{1}, true, {2, false}, 3}};
  EXPECT_EQ(show_garden(g),
            "{ r = (Branch ([(Bud \"x\")], \"b\"));\n  b = (Some { terms = [1]; ty = (Some true); both = (2, false); n = 3 }) }");
  EXPECT_TRUE(equal_garden(decode(garden_of_braxel, encode(garden_to_braxel, g)), g));
  garden g2 = g;
  // g.b holds a box; setting both.second from false to true makes g2 compare above g, with false
  // sorting before true.
  g2.b->both.second = true;
  EXPECT_LT(compare_garden(g, g2), 0);
  EXPECT_NE(Dv::dump_declared().find("Toys__Rose.garden = { r : string rose; b : (int, bool) Box.box option }\n"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// Equality and order.

TEST_F(Toys, EqualityAndOrder) {
  // In increasing order.
  const std::vector<shape> sorted = {
      Nothing{},           Single{-1},          Single{2},           Many{"a", 1, true}, Many{"b", 0, false},
      Rec{"a", std::nullopt}, Rec{"a", 0},       Rec{"a", 1},         Other{},            Tup{{1, "a"}},
      Tup{{1, "b"}},       Nested{{0, 0, "", false, 0}, {}},         Nested{{0, 0, "", false, 0}, {{""}}},
      Nested{{0, 0, "", false, 0}, {{"a"}}},                        Nested{{0, 0, "", true, 0}, {}},
  };
  // Every pair is compared both ways: the sign of compare_shape must follow the positions in
  // sorted, and equal_shape must hold only on the diagonal, so no two entries may be equal.
  // Rec{"a", nullopt} placed before Rec{"a", 0} fixes None below Some.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    for (std::size_t j = 0; j < sorted.size(); ++j) {
      int c = compare_shape(sorted[i], sorted[j]);
      int expect = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(c < 0 ? -1 : (c > 0 ? 1 : 0), expect) << i << " vs " << j;
      EXPECT_EQ(equal_shape(sorted[i], sorted[j]), i == j) << i << " vs " << j;
    }
  }
}

TEST_F(Toys, OrderOfListsAndFloats) {
  // Both sides get the same point, so only the wrap lists decide the order.
  auto cmp = [](std::vector<wrap> a, std::vector<wrap> b) {
    return compare_shape(Nested{{0, 0, "", false, 0}, std::move(a)}, Nested{{0, 0, "", false, 0}, std::move(b)});
  };
  EXPECT_LT(cmp({}, {{"a"}}), 0);
  EXPECT_LT(cmp({{"a"}}, {{"a"}, {"a"}}), 0);
  // Lists compare item by item before length: "b" against "a" already decides, though the right
  // list is longer.
  EXPECT_GT(cmp({{"b"}}, {{"a"}, {"z"}}), 0);
  double nan = std::nan("");
  point pn{0, 0, "", false, nan};
  // compare_point treats NaN as equal to itself and below every number, even -1e300, while
  // equal_point follows floating-point equality.
  EXPECT_EQ(compare_point(pn, pn), 0);
  EXPECT_LT(compare_point(pn, point{0, 0, "", false, -1e300}), 0);
  EXPECT_FALSE(equal_point(pn, pn));  // NaN differs from itself under equality
}

TEST_F(Toys, EqualityWithParameters) {
  using B = box<std::int64_t, std::string>;
  // a and b differ in the second term, 2 against 3, and in the pair's string, "x" against "X".
  B a{{1, 2}, std::nullopt, {0, "x"}, 1};
  B b{{1, 3}, std::nullopt, {0, "X"}, 1};
  // Term equality modulo 2, type equality ignoring case of the first letter.
  auto eq_mod2 = [](const std::int64_t& x, const std::int64_t& y) { return x % 2 == y % 2; };
  auto eq_ci = [](const std::string& x, const std::string& y) { return tolower(x[0]) == tolower(y[0]); };
  auto eq_exact = [](const std::string& x, const std::string& y) { return x == y; };
  // False on the terms alone, since 2 and 3 differ mod 2; the exact term test below fails on the
  // same pair of items.
  EXPECT_FALSE(equal_box(eq_mod2, eq_exact, a, b));
  EXPECT_FALSE(equal_box([](auto& x, auto& y) { return x == y; }, eq_ci, a, b));
  // The terms {1, 1} and {3, 5} are all odd, the pair's 2 and 0 are both even, "xyz" and "X" share
  // a first letter ignoring case, and ty and n agree, so the boxes count as equal.
  EXPECT_TRUE(equal_box(eq_mod2, eq_ci, B{{1, 1}, std::nullopt, {2, "xyz"}, 1}, B{{3, 5}, std::nullopt, {0, "X"}, 1}));
  auto cmp_i = [](const std::int64_t& x, const std::int64_t& y) { return x < y ? -1 : x > y; };
  // Returns -1 when x sorts first, otherwise x != y as 1 or 0.
  auto cmp_s = [](const std::string& x, const std::string& y) { return x.compare(y) < 0 ? -1 : x != y; };
  // The terms {1, 2} and {1, 3} decide before the strings are reached, so a is below b.
  EXPECT_LT(compare_box(cmp_i, cmp_s, a, b), 0);
  EXPECT_GT(compare_box(cmp_i, cmp_s, b, a), 0);
  EXPECT_EQ(compare_box(cmp_i, cmp_s, a, a), 0);
  tree<std::int64_t> e{Empty<std::int64_t>{}}, l{Leaf<std::int64_t>{1}};
  EXPECT_LT(compare_tree(cmp_i, e, l), 0);
  // Leaf 1 and Leaf 3 are equal under eq_mod2 because both are odd.
  EXPECT_TRUE(equal_tree(eq_mod2, l, tree<std::int64_t>{Leaf<std::int64_t>{3}}));
}

// ---------------------------------------------------------------------------
// Map and iteration.

TEST_F(Toys, MapRebuildsWithParameterFunctionsLastFieldFirst) {
  box<std::int64_t, std::string> b{{1, 2}, std::string("ty"), {3, "both"}, 7};
  std::vector<std::string> calls;
  auto f_term = [&](const std::int64_t& n) {
    calls.push_back("term " + std::to_string(n));
    return std::to_string(n * 10);
  };
  auto f_ty = [&](const std::string& s) {
    calls.push_back("ty " + s);
    // Returning size() maps the ty parameter from string to size_t: "ty" becomes 2 and "both"
    // becomes 4.
    return s.size();
  };
  // The expected calls show the pair both mapped second component first (ty both before term 3),
  // and the non-parameter field n copied without any call.
  box<std::string, std::size_t> m = map_box(f_term, f_ty, b);
  EXPECT_EQ(m.terms, (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(m.ty, std::optional<std::size_t>(2));
  EXPECT_EQ(m.both.first, "30");
  EXPECT_EQ(m.both.second, 4u);
  EXPECT_EQ(m.n, 7);
  // Fields from the last to the first; within a field, items in order.
  EXPECT_EQ(calls, (std::vector<std::string>{"ty both", "term 3", "ty ty", "term 1", "term 2"}));
}

TEST_F(Toys, IterVisitsFieldsInOrder) {
  holder<std::int64_t, std::string> h{tree<std::string>{Node<std::string>{{"k1", "k2"}, "tag"}},
                                      box<std::string, std::int64_t>{{"t"}, 5, {"u", 8}, 0},
                                      {0, 0, "not visited", false, 0.0}};
  std::vector<std::string> seen;
  iter_holder([&](const std::int64_t& n) { seen.push_back("term " + std::to_string(n)); },
              [&](const std::string& s) { seen.push_back("ty " + s); }, h);
  // iter_holder visits fields first to last. The tree's tag and the whole point p hold no
  // parameter, so they never reach either function; in b the terms are strings and ty is an int64,
  // because holder passes its parameters to the box swapped.
  EXPECT_EQ(seen, (std::vector<std::string>{"ty k1", "ty k2", "ty t", "term 5", "ty u", "term 8"}));
  // map_holder changes only parameter values: the tag and the point's label come through
  // unchanged.
  auto m = map_holder([](const std::int64_t& n) { return n + 1; }, [](const std::string& s) { return s + "!"; }, h);
  EXPECT_EQ(show_holder(pp_i64, pp_str, m),
            "{ tr = (Node ([\"k1!\"; \"k2!\"], \"tag\"));\n"
            "  b = { terms = [\"t!\"]; ty = (Some 6); both = (\"u!\", 9); n = 0 };\n"
            "  p = { x = 0; y = 0; label = \"not visited\"; visible = false; w = 0. } }");
  // Labelled's inline record is mapped field by field: 21 becomes 42 while the label stays.
  auto t2 = map_tree([](const std::int64_t& n) { return n * 2; }, tree<std::int64_t>{Labelled<std::int64_t>{21, "l"}});
  EXPECT_EQ(show_tree(pp_i64, t2), "Labelled {value = 42; label = \"l\"}");
}

// ---------------------------------------------------------------------------
// Braxel layout and round trips.

TEST_F(Toys, RecordBytesHoldFieldsInOrderLaterCompoundsFirst) {
  // Immediates only: one array.
  EXPECT_EQ(encode(point_to_braxel, point{1, -2, "a", true, 0.0}),
            bytes({0x65, 0x11, 0x21, 0x41, 'a', 0x01, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0x0e}));
  // Nested (pt, ws): the list (the later argument) is written first, then the
  // point, then the constructor with index 6 and two arguments.
  shape n = Nested{{1, 2, "", false, 0.0}, {{"a"}}};
  EXPECT_EQ(encode(shape_to_braxel, n),
            bytes({0x61, 0x41, 'a',                                       // [ "a" ] at 0
                   0x65, 0x11, 0x12, 0x40, 0x00, 0x31, 0, 0, 0, 0, 0, 0, 0, 0,  // point at 3
                   0xc6, 0x02, 0xff, 0x00, 0xff, 0x05, 0x05}));  // cstor 6 (2 args) at 17: ptr 3, ptr 0
}

TEST_F(Toys, ConstructorsAndOptionsBytes) {
  struct Case {
    shape v;
    std::string bytes;
  };
  const Case cases[] = {
      {Nothing{}, bytes({0xa0, 0x00})},  // a constant constructor is a Cstor0 immediate at the top
      {Other{}, bytes({0xa4, 0x00})},
      {Single{5}, bytes({0xb1, 0x15, 0x01})},
      {Many{"s", 3, false}, bytes({0xc2, 0x03, 0x41, 's', 0x13, 0x00, 0x05})},
      {Rec{"q", std::nullopt}, bytes({0xc3, 0x02, 0x41, 'q', 0x02, 0x04})},
      {Rec{"q", 7}, bytes({0x61, 0x17, 0xc3, 0x02, 0x41, 'q', 0xf5, 0x04})},
      {Tup{{1, "z"}}, bytes({0x62, 0x11, 0x41, 'z', 0xb5, 0xf4, 0x01})},
  };
  // Each case is checked both ways: the value must encode to exactly these bytes, and the bytes
  // must decode to an equal value.
  for (const auto& c : cases) {
    EXPECT_EQ(encode(shape_to_braxel, c.v), c.bytes) << show_shape(c.v);
    EXPECT_TRUE(equal_shape(decode(shape_of_braxel, c.bytes), c.v)) << show_shape(c.v);
  }
}

TEST_F(Toys, RoundTripsEveryShape) {
  // The values include large and negative integers, a 300-character string, an empty string and a
  // list of three items, each checked by round trip only.
  const std::vector<shape> values = {
      Nothing{}, Single{-1}, Single{INT64_C(1) << 40}, Many{std::string(300, 'm'), -5, true}, Rec{"r", 0},
      Other{}, Tup{{-3, ""}}, Nested{{-1, 1, "lbl", true, -2.5}, {{"x"}, {"y"}, {std::string(30, 'z')}}},
  };
  for (const auto& v : values) {
    auto s = encode(shape_to_braxel, v);
    EXPECT_TRUE(equal_shape(decode(shape_of_braxel, s), v)) << show_shape(v);
  }
  // A record with a nested constructor and an optional point goes through the unprefixed to_braxel
  // and of_braxel of namespace toys.
  toys::t r{{"c1", "c2"}, Feasible{4}, point{1, 2, "w", false, 1e10}};
  EXPECT_TRUE(toys::equal(decode(toys::of_braxel, encode(toys::to_braxel, r)), r));
  sexp deep = List{{Atom{"a"}, List{{List{{}}, Atom{"b"}}}}};
  EXPECT_TRUE(equal_sexp(decode(sexp_of_braxel, encode(sexp_to_braxel, deep)), deep));
}

TEST_F(Toys, RoundTripsTypesWithParameters) {
  auto w_i = [](Enc::t&, const std::int64_t& n) { return orvanekit::braxel::Immediate::int64(n); };
  auto w_s = [](Enc::t&, const std::string& s) { return orvanekit::braxel::Immediate::string(s); };
  auto r_i = [](Dec::t& d, Dec::offset o) { return Dec::int64(d, o); };
  auto r_s = [](Dec::t& d, Dec::offset o) { return Dec::string(d, o); };
  holder<std::int64_t, std::string> h{tree<std::string>{Node<std::string>{{"k1", "k2"}, "tag"}},
                                      box<std::string, std::int64_t>{{"t"}, 5, {"u", 8}, 0},
                                      {0, 0, "p", false, 0.0}};
  // The parameter writers go in parameter order, int64 then string; encode and decode only ever
  // see callables of the value alone.
  auto s = encode([&](Enc::t& e, const auto& v) { return holder_to_braxel(w_i, w_s, e, v); }, h);
  auto back = decode([&](Dec::t& d, Dec::offset o) { return holder_of_braxel(r_i, r_s, d, o); }, s);
  // Checks that holder_of_braxel deduces holder<int64, string> from what the two readers return.
  static_assert(std::is_same_v<decltype(back), holder<std::int64_t, std::string>>);
  auto eq_i = [](const std::int64_t& a, const std::int64_t& b) { return a == b; };
  auto eq_s = [](const std::string& a, const std::string& b) { return a == b; };
  EXPECT_TRUE(equal_holder(eq_i, eq_s, back, h));
  // A parameter is written by the given writer, nothing around it.
  tree<std::int64_t> leaf{Leaf<std::int64_t>{3}};
  EXPECT_EQ(encode([&](Enc::t& e, const auto& v) { return tree_to_braxel(w_i, e, v); }, leaf),
            bytes({0xb1, 0x13, 0x01}));
}

// ---------------------------------------------------------------------------
// Lenient and strict reading.

TEST_F(Toys, ExtraItemsAndArgumentsAreIgnored) {
  // A point array of six items: the sixth is ignored.
  auto p = decode(point_of_braxel, doc(bytes({0x66, 0x11, 0x12, 0x40, 0x00, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0x19}), 0));
  EXPECT_TRUE(equal_point(p, point{1, 2, "", false, 0.0}));
  // Single with three arguments.
  auto s = decode(shape_of_braxel, doc(bytes({0xc1, 0x03, 0x15, 0x16, 0x17}), 0));
  EXPECT_TRUE(equal_shape(s, Single{5}));
}

TEST_F(Toys, ReaderFailuresNameTheTypeAndItsLocation) {
  // Every message for shape starts with the type name and the location from its declaration; only
  // the text after "got " differs from case to case.
  const std::string where = "(defined in at File \"tests/toys/geo\", line 12, characters 0-226), got ";
  const std::string pre = "expected value of type shape " + where;
  struct Case {
    std::string doc;
    std::string message;
  };
  const Case cases[] = {
      // Cstor0 carrying the index of a constructor with arguments.
      {doc(bytes({0xa1}), 0), pre + "(Cstor0 1)"},
      // Arguments for a constant constructor.
      {doc(bytes({0xb0, 0x11}), 0), pre + "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))"},
      // Too few arguments for Many.
      {doc(bytes({0xc2, 0x02, 0x41, 's', 0x13}), 0), pre + "(CstorN (2, <braxel.cursor :off=2 :num-items=2>))"},
      // An index past the last constructor.
      {doc(bytes({0xa7}), 0), pre + "(Cstor0 7)"},
      {doc(bytes({0xb7, 0x11}), 0), pre + "(CstorN (7, <braxel.cursor :off=1 :num-items=1>))"},
      // Not a constructor at all; a ref is not followed.
      {doc(bytes({0x15}), 0), pre + "(Int 5L)"},
      {doc(bytes({0xa0, 0xe0}), 1), pre + "(Ref 0)"},
  };
  // codec_error returns the text of the failure that decode raises, and it must match whole.
  for (const auto& c : cases) EXPECT_EQ(codec_error([&] { decode(shape_of_braxel, c.doc); }), c.message);
  // status carries its own location, so its message names tests/toys/region instead.
  EXPECT_EQ(codec_error([&] { decode(status_of_braxel, doc(bytes({0xa1}), 0)); }),
            "expected value of type status (defined in at File \"tests/toys/region\", line 1, characters 0-50), got "
            "(Cstor0 1)");
}

TEST_F(Toys, ShortRecordsAndWrongKinds) {
  // A two-item array for a five-field point runs out of items while the fields are read.
  EXPECT_EQ(codec_error([&] { decode(point_of_braxel, doc(bytes({0x62, 0x11, 0x12}), 0)); }),
            "Braxel: cursor: no more elements");
  // A top value that is not an array fails before any field is read, naming offset 0.
  EXPECT_EQ(codec_error([&] { decode(point_of_braxel, doc(bytes({0x11}), 0)); }),
            "Braxel: decode: expected array at offset=0x0");
  // The reader wants an integer for x at offset 1 and reports the offset in hex.
  EXPECT_EQ(codec_error([&] { decode(point_of_braxel, doc(bytes({0x65, 0x41, 'a', 0x12, 0x40, 0x00, 0x31}), 0)); }),
            "Braxel: decode: expected integer at offset=0x1");
  // Inline record with one field present out of two.
  EXPECT_EQ(codec_error([&] { decode(shape_of_braxel, doc(bytes({0xb3, 0x41, 'q'}), 0)); }),
            "expected value of type shape (defined in at File \"tests/toys/geo\", line 12, characters 0-226), got "
            "(CstorN (3, <braxel.cursor :off=1 :num-items=1>))");
}

TEST_F(Toys, OptionsAreStrict) {
  // Rec {a = "q"; o = ...}, the option inline or a compound written before.
  auto inline_opt = [](std::string opt) { return doc(bytes({0xc3, 0x02, 0x41, 'q'}) + opt, 0); };
  // Writes the option first, then the constructor, whose last item points back to offset 0; the
  // top is the constructor at `at`. With a 2-byte option, at is 2, ptr writes 0xf5 (size 6, target
  // 0), and the trailer is 7 - 2 - 1 = 4.
  auto compound_opt = [](std::string opt) {
    std::string s = opt;
    auto at = static_cast<std::int64_t>(s.size());
    s += bytes({0xc3, 0x02, 0x41, 'q'});
    ptr(s, 0);
    return doc(s, at);
  };
  // Only null or a one-item list is accepted: the inline form here gives None, and the pointed-at
  // list gives Some 9.
  EXPECT_TRUE(equal_shape(decode(shape_of_braxel, inline_opt(bytes({0x02}))), Rec{"q", std::nullopt}));
  EXPECT_TRUE(equal_shape(decode(shape_of_braxel, compound_opt(bytes({0x61, 0x19}))), Rec{"q", 9}));
  // A two-item list and an empty list are both rejected with the same message.
  for (const auto& b : {bytes({0x62, 0x11, 0x12}), bytes({0x60})})
    EXPECT_EQ(codec_error([&] { decode(shape_of_braxel, compound_opt(b)); }),
              "expected an option (null or 1-item list)");
  // Other inline values are rejected the same way.
  for (const auto& b : {bytes({0x01}), bytes({0x13})})
    EXPECT_EQ(codec_error([&] { decode(shape_of_braxel, inline_opt(b)); }),
              "expected an option (null or 1-item list)");
}

// A Tup's argument must be an array of exactly two items: the three-item array is rejected, and so
// is the one-item array below. The tops, 5 and 2, are the offsets of the constructor after each
// array.
TEST_F(Toys, PairsAreExactlyTwoItems) {
  // Tup with a three-item array.
  EXPECT_EQ(codec_error([&] { decode(shape_of_braxel, doc(bytes({0x63, 0x11, 0x41, 'z', 0x12, 0xb5, 0xf5}), 5)); }),
            "expected 2-tuple");
  EXPECT_EQ(codec_error([&] { decode(shape_of_braxel, doc(bytes({0x61, 0x11, 0xb5, 0xf2}), 2)); }),
            "expected 2-tuple");
}

TEST_F(Toys, DeepInputStopsCleanly) {
  // List [List [List ...]] 100 levels deep.
  std::string s;
  // prev is the offset of the previous level's List value. Each level appends an array, empty at
  // the first level and otherwise pointing at prev, then a List value pointing at that array; the
  // last value written becomes the top.
  std::int64_t prev = -1;
  for (int i = 0; i < 100; ++i) {
    auto arr = static_cast<std::int64_t>(s.size());
    if (prev < 0) {
      s += bytes({0x60});
    } else {
      s += bytes({0x61});
      ptr(s, prev);
    }
    prev = static_cast<std::int64_t>(s.size());
    s += bytes({0xb1});
    ptr(s, arr);
  }
  s = doc(s, prev);
  // Decoded before the limit is set, so v exists for the printer, equality and writer checks
  // below.
  sexp v = decode(sexp_of_braxel, s);
  // With a depth limit of 64, under the 100 levels, decoding, printing, equality and writing must
  // each stop with Stack_overflow.
  orvanekit::common::Scoped_depth_limit limit(64);
  EXPECT_THROW(decode(sexp_of_braxel, s), orvanekit::common::Stack_overflow);
  EXPECT_THROW(show_sexp(v), orvanekit::common::Stack_overflow);
  EXPECT_THROW(equal_sexp(v, v), orvanekit::common::Stack_overflow);
  Enc::t e = Enc::create();
  EXPECT_THROW(sexp_to_braxel(e, v), orvanekit::common::Stack_overflow);
}

// ---------------------------------------------------------------------------
// Cells, caches and registration.

TEST_F(Toys, PlaceholderCellsRaiseTheirAssertion) {
  Enc::t e = Enc::create();
  try {
    // lonely_to_braxel is still a placeholder cell, so this call raises its location's assertion;
    // FAIL marks the case where it returns.
    lonely_to_braxel(e, lonely{1});
    FAIL() << "no failure";
  } catch (const Assert_failure& a) {
    EXPECT_EQ(a.to_string(), "File \"tests/toys/lonely\", line 1, characters 2-7: Assertion failed");
  }
  // The reader cell is a placeholder too, so decoding through it throws.
  EXPECT_THROW(decode(lonely_of_braxel, doc(bytes({0x61, 0x11}), 0)), Assert_failure);
  // The generated body itself works.
  EXPECT_EQ(decode(lonely_of_braxel_impl, doc(bytes({0x61, 0x11}), 0)).n, 1);
}

TEST_F(Toys, SharingCacheWritesEqualValuesOnce) {
  // wrap is shared: a name longer than 20 bytes is written once and pointed at.
  std::string longname(21, 'n');
  shape v = Nested{{0, 0, "", false, 0.0}, {{longname}, {"short"}, {longname}, {"short"}}};
  std::string s = encode(shape_to_braxel, v);
  // One copy of the long name, two of the short one (short strings stay inline).
  std::size_t count = 0;
  // Searches again one byte past each hit, so each copy is counted once.
  for (std::size_t at = s.find(longname); at != std::string::npos; at = s.find(longname, at + 1)) ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(equal_shape(decode(shape_of_braxel, s), v));
}

TEST_F(Toys, RegisteredDeclarations) {
  const auto& reg = orvanekit::typereg::global();
  // find returns null when the type is not registered; the ASSERT stops the test before the
  // pointer is dereferenced.
  const auto* e = orvanekit::typereg::find(reg, "Toys__Box", "box");
  ASSERT_NE(e, nullptr);
  // The registered parameter names carry the _tyreg_poly_ prefix before term and ty.
  EXPECT_EQ(e->decl.params, (std::vector<std::string>{"_tyreg_poly_term", "_tyreg_poly_ty"}));
  std::string dump = Dv::dump_declared();
  const char* expected[] = {
      "Toys__Geo.point = { x : int; y : int; label : string; visible : bool; w : float }",
      "Toys__Geo.wrap = { name : string } [unboxed]",
      "Toys__Geo.shape = | Nothing | Single of int | Many of string * int * bool | Rec of { a : string; o : int "
      "option } | Other | Tup of (int * string) | Nested of point * wrap list",
      "Toys__Region.status = | Null | Feasible of int",
      "Toys__Region.t = { constraints : string list; st : status; where : Toys.Geo.point option }",
      "Toys__Box.('_tyreg_poly_term, '_tyreg_poly_ty) box = { terms : '_tyreg_poly_term list; ty : '_tyreg_poly_ty "
      "option; both : ('_tyreg_poly_term * '_tyreg_poly_ty); n : int }",
      "Toys__Box.('_tyreg_poly_a) tree = | Empty | Leaf of '_tyreg_poly_a | Node of '_tyreg_poly_a list * string | "
      "Labelled of { value : '_tyreg_poly_a; label : string }",
      "Toys__Box.('_tyreg_poly_term, '_tyreg_poly_ty) holder = { tr : '_tyreg_poly_ty tree; b : ('_tyreg_poly_ty, "
      "'_tyreg_poly_term) box; p : Geo.point }",
      "Toys__Sexp.sexp = | Atom of string | List of sexp list",
  };
  // Each expected line must be present with its newline, so a declaration that only begins with
  // one of these texts does not match.
  for (const char* line : expected) EXPECT_NE(dump.find(std::string(line) + "\n"), std::string::npos) << line;
  // A second registration of the same type fails.
  EXPECT_THROW(Dv::declare_types<point>(), orvanekit::common::Failure);
}

}  // namespace
