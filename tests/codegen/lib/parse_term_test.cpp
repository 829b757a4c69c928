// Terms and types to Python expressions and annotations.
#include "codegen/lib/parse_term.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codegen/lib/parse_common.hpp"
#include "kit/common/stack.hpp"
#include "tests/codegen/lib/parse_test_util.hpp"

namespace {

using namespace conv_test;
namespace PC = orvanex::codegen::Parse_common;
namespace Parse_term = orvanex::codegen::Parse_term;

// One case for a successful conversion: a label, a builder that makes the term inside the Mk it is
// given, and the annotation and value as rendered by py.
struct Ok_case {
  const char* what;
  // The builder takes the Mk by reference because every term must be made in that Mk's state, and
  // each test run creates a fresh Mk per case.
  std::function<term(Mk&)> build;
  const char* annot;  // "" for none
  const char* value;
};

// The annotation and value of a successful conversion, rendered.
std::pair<std::string, std::string> render(const PC::conversion& c) {
  // A missing annotation renders as the empty string, so cases with no annotation expect "" in
  // annot.
  return {c.annot ? py(*c.annot) : std::string(), py(c.value)};
}

// ConvertsLiterals and ConvertedLiteralsArePython share this list, so every value expected here
// must also compile as Python; the static holds only builders, so no term outlives the Mk of the
// test that built it.
const std::vector<Ok_case>& ok_cases() {
  static const std::vector<Ok_case> cases = {
      {"int", [](Mk& m) { return m.z(42); }, "int", "42"},
      {"negative int", [](Mk& m) { return m.z(-5); }, "int", "-5"},
      {"largest 63-bit int", [](Mk& m) { return m.zbig("4611686018427387903"); }, "int", "4611686018427387903"},
      {"smallest 63-bit int", [](Mk& m) { return m.zbig("-4611686018427387904"); }, "int", "-4611686018427387904"},
      {"string", [](Mk& m) { return m.str("hi \"there\""); }, "str", "\"hi \"there\"\""},
      {"bool", [](Mk& m) { return m.b(true); }, "bool", "True"},
      {"float", [](Mk& m) { return m.f(1.5); }, "float", "1.5"},
      {"rational 1/4", [](Mk& m) { return m.q("1", "4"); }, "float", "0.25"},
      {"rational 1/3", [](Mk& m) { return m.q("1", "3"); }, "float", "0.33333333333333331"},
      {"rational -7/2", [](Mk& m) { return m.q("-7", "2"); }, "float", "-3.5"},
      // Numerator and denominator are each rounded to the nearest double
      // (ties to even), not truncated.
      {"2^53+1 rounds to even", [](Mk& m) { return m.q("9007199254740993", "1"); }, "float", "9007199254740992.0"},
      {"2^53+3 rounds to even", [](Mk& m) { return m.q("9007199254740995", "1"); }, "float", "9007199254740996.0"},
      {"2^64-1 rounds up", [](Mk& m) { return m.q("18446744073709551615", "1"); }, "float", "1.8446744073709552e+19"},
      {"huge over huge",
       [](Mk& m) { return m.q("340282366920938463463374607431768211457", "340282366920938463463374607431768211456"); },
       "float", "1.0"},
      {"empty map", [](Mk& m) { return m.map(m.z(0), {}, m.int_t(), m.int_t()); }, "defaultdict[(int, int)]",
       "defaultdict(lambda: 0)"},
      {"map in insertion order",
       [](Mk& m) {
         // Each binding wraps the previous Map.add' around Map.const 0, yet the dict lists 1 then
         // 2, the order the bindings were added.
         return m.map(m.z(0), {{m.z(1), m.z(10)}, {m.z(2), m.z(20)}}, m.int_t(), m.int_t());
       },
       "defaultdict[(int, int)]", "defaultdict(lambda: 0, {1: 10, 2: 20})"},
      {"map names stay unmapped",
       [](Mk& m) {
         // The map annotation keeps the raw type names "string" and "bool", unlike other
         // annotations that map string to str, while the bool default still converts to False.
         return m.map(m.b(false), {{m.str("k"), m.b(true)}}, m.tc("string"), m.tc("bool"));
       },
       "defaultdict[(string, bool)]", "defaultdict(lambda: False, {\"k\": True})"},
      {"map drops the key type's arguments", [](Mk& m) { return m.map(m.z(0), {}, m.list_t(m.int_t()), m.int_t()); },
       "defaultdict[(list, int)]", "defaultdict(lambda: 0)"},
      {"empty list", [](Mk& m) { return m.list({}, m.int_t()); }, "", "[]"},
      {"list",
       [](Mk& m) {
         // A list with elements gets the annotation list[int]; the empty list above gets none.
         return m.list({m.z(1), m.z(2)}, m.int_t());
       },
       "list[int]", "[1, 2]"},
      {"list of lists",
       [](Mk& m) {
         // The outer element annotation is itself a list annotation, so nesting yields
         // list[list[int]].
         return m.list({m.list({m.z(1)}, m.int_t()), m.list({m.z(2), m.z(3)}, m.int_t())}, m.list_t(m.int_t()));
       },
       "list[list[int]]", "[[1], [2, 3]]"},
      {"list of options",
       [](Mk& m) {
         auto o = m.tc("option", {m.int_t()});
         // None with no arguments renders as the Python None constant, while other constructors
         // with no arguments, such as Leaf below, render as a call with empty parentheses.
         return m.list({m.cons("Some", {m.z(1)}, o), m.cons("None", {}, o)}, o);
       },
       "list[option[int]]", "[Some(1), None]"},
      {"character",
       [](Mk& m) {
         std::vector<term> bits;
         // Read first to last as most significant first, the bits are 01000001, 65, which matches
         // the expected "A".
         for (bool bit : {false, true, false, false, false, false, false, true}) bits.push_back(m.b(bit));
         // The Char construct at LChar.t converts to a one-character string, annotated str.
         return m.cons("Char", bits, m.tc("LChar.t"));
       },
       "str", "\"A\""},
      {"None", [](Mk& m) { return m.cons("None", {}, m.tc("option", {m.int_t()})); }, "option[int]", "None"},
      {"Some", [](Mk& m) { return m.cons("Some", {m.z(3)}, m.tc("option", {m.int_t()})); }, "option[int]", "Some(3)"},
      {"constructor at a type variable", [](Mk& m) { return m.cons("Leaf", {}, m.tc("t", {m.tv("a")})); }, "t[a]",
       "Leaf()"},
      {"builtin names inside annotations",
       [](Mk& m) {
         // The head foo is kept while its arguments string and real map to str and float; two
         // arguments become a tuple subscript, and q("1", "2") gives 0.5.
         return m.cons("C", {m.str("x"), m.q("1", "2")}, m.tc("foo", {m.tc("string"), m.tc("real")}));
       },
       "foo[(str, float)]", "C(\"x\", 0.5)"},
      {"tuple",
       [](Mk& m) {
         // tuple() takes its type from the element types, so the annotation is tuple[(int, str)].
         return m.tuple({m.z(1), m.str("x")});
       },
       "tuple[(int, str)]", "(1, \"x\")"},
      {"one-element tuple", [](Mk& m) { return m.tuple({m.z(1)}); }, "tuple[(int,)]", "(1,)"},
      {"record",
       [](Mk& m) {
         // A record becomes a call on the type's name with the field values passed positionally in
         // the given order; the field names are dropped.
         return m.record({{"x", m.z(1)}, {"y", m.z(2)}}, m.tc("point"));
       },
       "point", "point(1, 2)"},
      {"record at an applied type",
       [](Mk& m) {
         // The arguments of an applied type are mapped in the annotation, but the call head is
         // only the type's bare name.
         return m.record({{"x", m.str("a")}}, m.tc("box", {m.tc("string")}));
       },
       "box[str]", "box(\"a\")"},
      {"record named after its type, unmapped",
       [](Mk& m) {
         // The record's head is the type name as given, here int, even though that is also a
         // builtin name.
         return m.record({{"v", m.z(1)}}, m.tc("int"));
       },
       "int", "int(1)"},
      {"map of lists",
       [](Mk& m) {
         auto lt = m.list_t(m.int_t());
         // The default is an empty list, so the value is lambda: []; the value type list[int]
         // appears as plain list because map annotations drop type arguments.
         return m.map(m.list({}, m.int_t()), {{m.z(1), m.list({m.z(5)}, m.int_t())}}, m.int_t(), lt);
       },
       "defaultdict[(int, list)]", "defaultdict(lambda: [], {1: [5]})"},
  };
  return cases;
}

// Checks the rendered annotation and value of every ok case; ASSERT_TRUE ends the whole test at
// the first case that fails to convert and prints the error text.
TEST(ParseTerm, ConvertsLiterals) {
  for (const auto& c : ok_cases()) {
    // A new Mk for each case keeps the terms of different cases out of one shared state.
    Mk m;
    auto r = Parse_term::parse_term(c.build(m));
    ASSERT_TRUE(r.is_ok()) << c.what << ": " << r.error();
    auto [annot, value] = render(r.value());
    EXPECT_EQ(annot, c.annot) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
}

TEST(ParseTerm, ConvertedLiteralsArePython) {
  // Needs python3 on PATH, because the check runs an external script.
  if (!have_python()) GTEST_SKIP() << "python3 not installed";
  std::vector<A::stmt> stmts;
  for (const auto& c : ok_cases()) {
    Mk m;
    auto r = Parse_term::parse_term(c.build(m));
    ASSERT_TRUE(r.is_ok()) << c.what;
    // Each case becomes x: annot = value; the empty-list case has no annotation, and mk_assign
    // receives the optional as it is.
    stmts.push_back(A::mk_assign(A::mk_name_expr("x"), r.value().annot, r.value().value));
  }
  // pycheck returns "" only when the script exits with status 0; otherwise it returns the
  // checker's stderr.
  EXPECT_EQ(pycheck(stmts, "terms"), "");
}

// The outermost call returns these as error results.
TEST(ParseTerm, ErrorResults) {
  // Each case has a builder and the exact text that parse_term returns as its error value.
  struct Case {
    const char* what;
    std::function<term(Mk&)> build;
    std::string error;
  };
  // Apply terms are accepted only at a Map.t type with two constructor arguments; a variable key
  // type or a single type argument falls into the same non-map error.
  const std::vector<Case> cases = {
      {"approximate real", [](Mk& m) { return m.real_approx("1.4142"); }, "unhandled const 1.4142"},
      {"apply at another type",
       [](Mk& m) { return m.app(m.symbol("f", m.arrow(m.int_t(), m.int_t())), {m.z(1)}, m.int_t()); },
       "Non-map Apply term view"},
      {"map with a variable key type", [](Mk& m) { return m.map(m.z(0), {}, m.tv("a"), m.int_t()); },
       "Non-map Apply term view"},
      {"map type with one argument",
       [](Mk& m) {
         auto mt = m.tc("Map.t", {m.int_t()});
         // Map.t with one type argument fails the map check before the head symbol is examined.
         return m.app(m.symbol("Map.const", mt), {m.z(0)}, mt);
       },
       "Non-map Apply term view"},
      {"if", [](Mk& m) { return m.if_(m.b(true), m.z(1), m.z(2)); }, "case other than const, construct, or apply"},
      {"variable", [](Mk& m) { return m.var("x", m.int_t()); }, "case other than const, construct, or apply"},
      {"symbol", [](Mk& m) { return m.symbol("c", m.int_t()); }, "case other than const, construct, or apply"},
  };
  for (const auto& c : cases) {
    Mk m;
    conv_test::term t = c.build(m);
    // r starts as an error, so if parse_term threw, the is_ok check below still fails rather than
    // reading an unset result.
    PC::conversion_result r = PC::conversion_result::error("");
    // failure_of must return "": at the outermost call these problems come back as error values,
    // not exceptions.
    EXPECT_EQ(failure_of([&] { r = Parse_term::parse_term(t); }), "") << c.what;
    ASSERT_FALSE(r.is_ok()) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

// A constant that is an identifier is not one of the converted literal kinds.
TEST(ParseTerm, IdentifierConstantIsUnhandled) {
  Mk m;
  Const::t c{Const::Const_uid{Uid::persistent("u")}};
  auto r = Parse_term::parse_term(m.mk(Term::V::Const{c}, m.tc("uid")));
  ASSERT_FALSE(r.is_ok());
  // The expected text is built with Const::show, so it matches whatever the constant prints as.
  EXPECT_EQ(r.error(), "unhandled const " + Const::show(c));
}

// Everything else is raised; inside a term, error results are raised too.
TEST(ParseTerm, Failures) {
  // Each case has a builder and the text failure_of reports for the exception parse_term raises.
  struct Case {
    const char* what;
    std::function<term(Mk&)> build;
    std::string failure;
  };
  // Builds n booleans alternating true, false, starting with true, then appends extra; it gives
  // Char arguments of the wrong count or kind.
  auto bits = [](Mk& m, std::vector<term> extra, int n) {
    std::vector<term> bs;
    for (int i = 0; i < n; ++i) bs.push_back(m.b(i % 2 == 0));
    for (auto& e : extra) bs.push_back(e);
    return bs;
  };
  // The Z.Overflow cases sit one past each end of the range accepted by the ok cases: 2^62 above
  // the largest and -2^62-1 below the smallest.
  const std::vector<Case> cases = {
      {"2^62", [](Mk& m) { return m.zbig("4611686018427387904"); }, "Z.Overflow"},
      {"-2^62-1", [](Mk& m) { return m.zbig("-4611686018427387905"); }, "Z.Overflow"},
      {"2^70", [](Mk& m) { return m.zbig("1180591620717411303424"); }, "Z.Overflow"},
      {"nested error result", [](Mk& m) { return m.list({m.real_approx("2.5")}, m.tc("real")); },
       "Failure: unhandled const 2.5"},
      {"nested in a tuple",
       [](Mk& m) {
         // An error result from a nested element, here a variable in a tuple, is raised as a
         // Failure instead of being returned.
         return m.tuple({m.z(1), m.var("x", m.int_t())});
       },
       "Failure: case other than const, construct, or apply"},
      {"map default", [](Mk& m) { return m.map(m.var("d", m.int_t()), {}, m.int_t(), m.int_t()); },
       "Failure: case other than const, construct, or apply"},
      {"map chain ending in a variable",
       [](Mk& m) {
         auto mt = m.tc("Map.t", {m.int_t(), m.int_t()});
         // Map.add' must have another Apply as its first argument; a variable there stops the
         // chain walk.
         return m.app(m.symbol("Map.add'", mt), {m.var("m", mt), m.z(1), m.z(2)}, mt);
       },
       "Failure: Never: Map.add' first term should be Apply"},
      {"map head not a symbol",
       [](Mk& m) {
         auto mt = m.tc("Map.t", {m.int_t(), m.int_t()});
         // The map head must be a symbol; a variable head gets the same message as an unknown
         // symbol.
         return m.app(m.var("f", mt), {m.z(0)}, mt);
       },
       "Failure: Never: Map.add' or Map.const not found"},
      {"map head another symbol",
       [](Mk& m) {
         auto mt = m.tc("Map.t", {m.int_t(), m.int_t()});
         // Map.add' and Map.const are the only map heads accepted; Map.empty is rejected.
         return m.app(m.symbol("Map.empty", mt), {m.z(0)}, mt);
       },
       "Failure: Never: Map.add' or Map.const not found"},
      {"Map.add' with two terms",
       [](Mk& m) {
         auto mt = m.tc("Map.t", {m.int_t(), m.int_t()});
         auto base = m.app(m.symbol("Map.const", mt), {m.z(0)}, mt);
         // Map.add' needs exactly three terms (map, key, value); the message reports the count it
         // actually got.
         return m.app(m.symbol("Map.add'", mt), {base, m.z(1)}, mt);
       },
       "Failure: Never: Map.add' should have exactly 3 terms in the l, but got 2"},
      {"Map.const with two terms",
       [](Mk& m) {
         auto mt = m.tc("Map.t", {m.int_t(), m.int_t()});
         // Map.const needs exactly one term, the default.
         return m.app(m.symbol("Map.const", mt), {m.z(0), m.z(1)}, mt);
       },
       "Failure: Never: Map.const should have exactly 1 term in the l"},
      {"first element an empty list",
       [](Mk& m) {
         // An empty inner list has no annotation, so it cannot supply the element annotation.
         return m.list({m.list({}, m.int_t()), m.list({m.z(1)}, m.int_t())}, m.list_t(m.int_t()));
       },
       "Invalid_argument: No type annotation for the first list element"},
      {"a later element an empty list",
       [](Mk& m) {
         // An empty list in a later position raises the same "first list element" message.
         return m.list({m.list({m.z(1)}, m.int_t()), m.list({}, m.int_t())}, m.list_t(m.int_t()));
       },
       "Invalid_argument: No type annotation for the first list element"},
      {"tail not a list",
       [](Mk& m) {
         // The second argument of a cons cell must convert to a list expression; here it is the
         // int 2.
         return m.cons("::", {m.z(1), m.z(2)}, m.list_t(m.int_t()));
       },
       "Invalid_argument: cons_list_expr: tail is not a list expr"},
      {"tail of a tail not a list",
       [](Mk& m) {
         auto lt = m.list_t(m.int_t());
         // The check is repeated on every cell, so a bad tail two cells down still fails.
         return m.cons("::", {m.z(1), m.cons("::", {m.z(2), m.z(3)}, lt)}, lt);
       },
       "Invalid_argument: cons_list_expr: tail is not a list expr"},
      {"missing head annotation checked before the tail",
       [](Mk& m) {
         auto lt = m.list_t(m.list_t(m.int_t()));
         // The head's missing annotation is reported even though the tail 3 is also bad, so the
         // head is converted first.
         return m.cons("::", {m.list({}, m.int_t()), m.z(3)}, lt);
       },
       "Invalid_argument: No type annotation for the first list element"},
      {"list type without argument", [](Mk& m) { return m.cons("[]", {}, m.tc("list")); },
       "Failure: Never: list should have only 1 arg, got 0: "},
      {"cell with one argument", [](Mk& m) { return m.cons("::", {m.z(1)}, m.list_t(m.int_t())); },
       "Failure: Never: single element list for non-Nil"},
      {"cell with three arguments",
       [](Mk& m) {
         // A cons cell needs exactly two arguments; one or three raise different Never messages.
         return m.cons("::", {m.z(1), m.z(2), m.z(3)}, m.list_t(m.int_t()));
       },
       "Failure: Never: more than 2 elements list for non-Nil"},
      {"cell arguments converted before their count is checked",
       [](Mk& m) { return m.cons("::", {m.real_approx("0.1")}, m.list_t(m.tc("real"))); },
       "Failure: unhandled const 0.1"},
      {"character of seven bits", [&](Mk& m) { return m.cons("Char", bits(m, {}, 7), m.tc("LChar.t")); },
       "Invalid_argument: bools_to_char: list must contain exactly 8 booleans"},
      {"character with an int", [&](Mk& m) { return m.cons("Char", bits(m, {m.z(1)}, 7), m.tc("LChar.t")); },
       "Invalid_argument: bool_list_expr_to_string: expected bool constant"},
      {"character type with arguments",
       [&](Mk& m) { return m.cons("Char", bits(m, {}, 8), m.tc("LChar.t", {m.int_t()})); },
       "Failure: Never: LChar.t should have no args"},
      {"tuple holding an empty list",
       [](Mk& m) {
         // Every tuple element must have an annotation, and an empty list has none.
         return m.tuple({m.z(1), m.list({}, m.int_t())});
       },
       "Invalid_argument: Tuple element has no type annotation"},
      {"record at an arrow type",
       [](Mk& m) {
         // A record's type must be a constructor; an arrow is rejected before any field is looked
         // at.
         return m.record({{"x", m.z(1)}}, m.arrow(m.int_t(), m.int_t()));
       },
       "Failure: Never: ty should be a constr"},
      {"record at a type with an arrow inside",
       [](Mk& m) {
         // A constructor type whose argument is an arrow fails when the annotation is built.
         return m.record({{"x", m.z(1)}}, m.tc("box", {m.arrow(m.int_t(), m.int_t())}));
       },
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
      // The type is looked at before any argument.
      {"constructor at an arrow type",
       [](Mk& m) { return m.cons("C", {m.real_approx("1")}, m.arrow(m.int_t(), m.int_t())); },
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
      {"constructor at a tuple type", [](Mk& m) { return m.cons("C", {m.real_approx("1")}, m.ttuple({m.int_t()})); },
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
      {"constructor at a type with a function argument",
       [](Mk& m) { return m.cons("C", {}, m.tc("t", {m.arrow(m.int_t(), m.int_t())})); },
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
  };
  // Each case gets a fresh Mk; failure_of returns the caught exception's text, or "" if nothing
  // was thrown.
  for (const auto& c : cases) {
    Mk m;
    conv_test::term t = c.build(m);
    // The void cast drops the result, since only the exception matters here.
    EXPECT_EQ(failure_of([&] { (void)Parse_term::parse_term(t); }), c.failure) << c.what;
  }
}

TEST(ParseTerm, ListTypeWithTwoArguments) {
  Mk m;
  auto t = m.cons("[]", {}, m.tc("list", {m.int_t(), m.tc("bool")}));
  // The message ends with each argument's Type::show text, joined by ", ".
  EXPECT_EQ(failure_of([&] { (void)Parse_term::parse_term(t); }), "Failure: Never: list should have only 1 arg, got 2: " +
                                                              Type::show(m.int_t()) + ", " + Type::show(m.tc("bool")));
}

// nearest_double rounds an exact integer to the nearest double with ties to even; for example
// 2^53+1 lies halfway between 2^53 and 2^53+2 and goes to 2^53, whose last mantissa bit is 0.
TEST(ParseTerm, NearestDouble) {
  struct Case {
    const char* z;
    double d;
  };
  const std::vector<Case> cases = {
      {"0", 0.0},
      {"-1", -1.0},
      {"9007199254740993", 9007199254740992.0},            // tie, to even (down)
      {"9007199254740995", 9007199254740996.0},            // tie, to even (up)
      {"9007199254740997", 9007199254740996.0},            // tie, to even (down)
      {"18014398509481987", 18014398509481988.0},          // above the tie: up
      {"-18446744073709551615", -18446744073709551616.0},  // truncation would give ...549568
      {"36893488147419103233", 36893488147419103232.0},    // 2^65 + 1: below half, down
      {"36893488147419107329", 36893488147419111424.0},    // 2^65 + 4097: a sticky bit past half, up
      {"36893488147419107328", 36893488147419103232.0},    // 2^65 + 4096: tie, to even (down)
      {"73786976294838206463", 73786976294838206464.0},    // 2^66 - 1: carries into 2^66
  };
  // Each integer is parsed from its decimal text, so values beyond the long range are exact.
  for (const auto& c : cases) EXPECT_EQ(Parse_term::detail::nearest_double(mpz_class(c.z)), c.d) << c.z;
  mpz_class huge;
  // 2^1024 is above the largest finite double, so it rounds to infinity for either sign.
  mpz_ui_pow_ui(huge.get_mpz_t(), 2, 1024);
  EXPECT_EQ(Parse_term::detail::nearest_double(huge), HUGE_VAL);
  EXPECT_EQ(Parse_term::detail::nearest_double(-huge), -HUGE_VAL);
  // Just below 2^1024 - 2^970 (the midpoint to infinity) stays finite.
  mpz_class below = huge;
  mpz_class half_ulp;
  // Doubles in [2^1023, 2^1024) are spaced 2^971 apart, so half a spacing is 2^970.
  mpz_ui_pow_ui(half_ulp.get_mpz_t(), 2, 970);
  below -= half_ulp + 1;
  // below is 2^1024 - 2^970 - 1, just under the midpoint, and rounds down to the largest double.
  EXPECT_EQ(Parse_term::detail::nearest_double(below), std::numeric_limits<double>::max());
  // below + 1 is the exact midpoint; the largest double has an odd last mantissa bit, so a tie to
  // even rounds up to infinity.
  EXPECT_EQ(Parse_term::detail::nearest_double(below + 1), HUGE_VAL);
}

TEST(ParseTerm, RationalWithZeroDenominator) {
  Mk m;
  // A zero denominator is not an error: 1/0 converts to an infinite float.
  auto r = Parse_term::parse_term(m.q("1", "0"));
  ASSERT_TRUE(r.is_ok());
  // %.17g prints infinity as "inf", which contains 'i' and 'n', so py_const appends no ".0".
  EXPECT_EQ(py(r.value().value), "inf");
}

// ---- Types ----

TEST(ParseCommon, TypeAnnotations) {
  // vars lists the names of the returned type variables in order, separated by spaces.
  struct Case {
    const char* what;
    std::function<ty(Mk&)> build;
    const char* annot;
    const char* vars;
  };
  const std::vector<Case> cases = {
      {"bare", [](Mk& m) { return m.tc("foo"); }, "foo", ""},
      {"builtin", [](Mk& m) { return m.tc("string"); }, "str", ""},
      {"variable", [](Mk& m) { return m.tv("a"); }, "a", "a"},
      {"variable named like a builtin", [](Mk& m) { return m.tv("real"); }, "float", "real"},
      {"applied", [](Mk& m) { return m.list_t(m.tc("real")); }, "list[float]", ""},
      {"several arguments",
       [](Mk& m) {
         // Each variable appears once here, and the order b, a follows where they sit in the
         // arguments.
         return m.tc("t", {m.tv("b"), m.tc("int"), m.tv("a")});
       },
       "t[(b, int, a)]", "b a"},
      {"variables at their last occurrence",
       [](Mk& m) {
         // a first appears before b, but its last appearance, inside list[a], comes after b, so b
         // leads.
         return m.tc("t", {m.tv("a"), m.tv("b"), m.list_t(m.tv("a"))});
       },
       "t[(a, b, list[a])]", "b a"},
      {"builtin type names as heads", [](Mk& m) { return m.tc("string", {m.tc("int")}); }, "str[int]", ""},
  };
  for (const auto& c : cases) {
    Mk m;
    // parse_constr_to_type_annot returns the type expression and the type-variable ids it found.
    auto [te, ids] = PC::parse_constr_to_type_annot(c.build(m).view());
    EXPECT_EQ(py(A::type_annot_of_type_expr(te)), c.annot) << c.what;
    std::string vars;
    // Adds a space only between names, so an empty id list gives "".
    for (const auto& id : ids) vars += (vars.empty() ? "" : " ") + id.name();
    EXPECT_EQ(vars, c.vars) << c.what;
  }
  Mk m;
  // An arrow, a tuple type, and an empty tuple nested inside an argument are all rejected the same
  // way.
  for (auto t : {m.arrow(m.int_t(), m.int_t()), m.ttuple({m.int_t()}), m.tc("t", {m.ttuple({})})})
    EXPECT_EQ(failure_of([&] { PC::parse_constr_to_type_annot(t.view()); }),
              "Failure: parse_constr_to_type_annot: expected Constr or Var");
}

TEST(ParseCommon, OlderChainForm) {
  Mk m;
  // The older form flattens a chain with one argument per level into head names, option, list,
  // str, with string mapped to str.
  auto [names, ids] = PC::parse_constr_to_type_annot_(m.tc("option", {m.list_t(m.tc("string"))}).view());
  EXPECT_EQ(names, (std::vector<std::string>{"option", "list", "str"}));
  EXPECT_TRUE(ids.empty());
  auto [names2, ids2] = PC::parse_constr_to_type_annot_(m.list_t(m.tv("a")).view());
  // A variable at the end of the chain contributes its name and is also returned as an id.
  EXPECT_EQ(names2, (std::vector<std::string>{"list", "a"}));
  ASSERT_EQ(ids2.size(), 1U);
  EXPECT_EQ(ids2[0].name(), "a");
  // An arrow anywhere in the chain raises the same failure as the newer form.
  EXPECT_EQ(failure_of([&] { PC::parse_constr_to_type_annot_(m.list_t(m.arrow(m.int_t(), m.int_t())).view()); }),
            "Failure: parse_constr_to_type_annot: expected Constr or Var");
  // Two arguments: each is printed on standard output, then the failure.
  testing::internal::CaptureStdout();
  // CaptureStdout must start before the call, since the arguments are printed before the exception
  // is thrown.
  std::string f = failure_of([&] { PC::parse_constr_to_type_annot_(m.tc("p", {m.int_t(), m.tc("bool")}).view()); });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(f, "Failure: Never(parse_constr_to_type_annot): expected Constr with 0 or 1 args");
  // Each argument's Type::show text is followed by a newline, in argument order.
  EXPECT_EQ(out, Type::show(m.int_t()) + "\n" + Type::show(m.tc("bool")) + "\n");
}

TEST(ParseCommon, UnpackArrows) {
  Mk m;
  // Right-nested arrows: int -> (list bool -> t).
  auto t = m.arrow(m.int_t(), m.arrow(m.list_t(m.tc("bool")), m.tc("t")));
  // Each constructor contributes only its head name, so list[bool] gives "list".
  EXPECT_EQ(PC::unpack_arrows(t.view()), (std::vector<std::string>{"int", "list", "t"}));
  EXPECT_EQ(PC::unpack_arrows(m.tc("t").view()), (std::vector<std::string>{"t"}));
  // A variable on the left of an arrow and one in the final position raise different messages.
  EXPECT_EQ(failure_of([&] { PC::unpack_arrows(m.arrow(m.tv("a"), m.int_t()).view()); }),
            "Failure: Never: left of arrow type view should be a constr");
  EXPECT_EQ(failure_of([&] { PC::unpack_arrows(m.arrow(m.int_t(), m.tv("a")).view()); }),
            "Failure: Never: arrow type view should be either a constr or an arrow");
  // A tuple type that is not under an arrow fails like a final variable.
  EXPECT_EQ(failure_of([&] { PC::unpack_arrows(m.ttuple({}).view()); }),
            "Failure: Never: arrow type view should be either a constr or an arrow");
}

// Checks the statement JSON for a = TypeVar("a"); norm compacts the expected text, so its spacing
// and line breaks do not matter.
TEST(ParseCommon, TypeVarDefinition) {
  EXPECT_EQ(json_of(PC::type_var_def_of_uid(Uid::persistent("a"))),
            norm(R"(["Assign", {"targets": [["Name", {"id": "a", "ctx": ["Load"]}]],
                     "value": ["Call", {"func": ["Name", {"id": "TypeVar", "ctx": ["Load"]}],
                                        "args": [["Constant", {"value": ["String", "a"], "kind": null}]],
                                        "keywords": []}],
                     "type_comment": null}])"));
}

TEST(ParseCommon, Lists) {
  using T3 = std::tuple<int, std::string, char>;
  // Two rows are enough to check that unzip3 keeps the order within each column.
  std::vector<T3> l = {{1, "a", 'x'}, {2, "b", 'y'}};
  auto unzipped = PC::unzip3(l);
  const auto& as = std::get<0>(unzipped);
  const auto& bs = std::get<1>(unzipped);
  const auto& cs = std::get<2>(unzipped);
  EXPECT_EQ(as, (std::vector<int>{1, 2}));
  EXPECT_EQ(bs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(cs, (std::vector<char>{'x', 'y'}));
  // zip3 rebuilds the original rows from the three columns.
  EXPECT_EQ(PC::zip3(as, bs, cs), l);
  // Columns of different lengths raise Invalid_argument instead of truncating.
  EXPECT_EQ(failure_of([&] { PC::zip3(as, bs, std::vector<char>{'x'}); }), "Invalid_argument: zip3");
  auto z5 = PC::zip5(as, bs, cs, as, bs);
  EXPECT_EQ(z5.size(), 2U);
  EXPECT_EQ(std::get<4>(z5[1]), "b");
  // An empty fourth column makes zip5 fail the same way.
  EXPECT_EQ(failure_of([&] { PC::zip5(as, bs, cs, std::vector<int>{}, bs); }), "Invalid_argument: zip5");
  // split_last returns every element but the last, paired with the last one.
  EXPECT_EQ(Parse_term::split_last(std::vector<int>{1, 2, 3}), (std::pair<std::vector<int>, int>{{1, 2}, 3}));
  EXPECT_EQ(failure_of([] { Parse_term::split_last(std::vector<int>{}); }), "Failure: Never: empty list");
  // unwrap of an ok result gives back the conversion; the empty-list conversion here keeps its
  // empty annotation.
  EXPECT_EQ(PC::unwrap(PC::conversion_result::ok({std::nullopt, A::empty_list_expr()})).annot, std::nullopt);
  // unwrap of an error raises a Failure that carries the error text.
  EXPECT_EQ(failure_of([] { PC::unwrap(PC::conversion_result::error("boom")); }), "Failure: boom");
}

TEST(ParseCommon, ShowTermView) {
  Mk m;
  auto t = m.tuple({});
  // An empty tuple view prints its element list as [].
  EXPECT_EQ(PC::show_term_view(t->view), "Tuple {l = []}");
}

// ---- Size and depth ----

TEST(ParseTerm, LongListConvertsWithoutDeepRecursion) {
  // The cells are walked in a loop: a tight depth limit does not matter.
  constexpr int n = 200000;
  Mk m;
  std::vector<term> xs;
  xs.reserve(n);
  for (int i = 0; i < n; ++i) xs.push_back(m.z(i % 1000));
  // 200000 cons cells; i % 1000 keeps the element values small.
  term l = m.list(xs, m.int_t());
  // A limit of 50 would be exceeded if each cell took a level, so a pass shows the cells are
  // walked iteratively.
  orvanekit::common::Scoped_depth_limit limit(50);
  auto r = Parse_term::parse_term(l);
  ASSERT_TRUE(r.is_ok());
  const auto* list = r.value().value.get_if<A::List>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->v.elts.size(), static_cast<std::size_t>(n));
  // The last element is 199999 % 1000, which is 999.
  EXPECT_EQ(py(list->v.elts[n - 1]), std::to_string((n - 1) % 1000));
  EXPECT_EQ(py(*r.value().annot), "list[int]");
}

TEST(ParseTerm, LongMapConvertsWithoutDeepRecursion) {
  constexpr int n = 50000;
  Mk m;
  std::vector<std::pair<term, term>> kvs;
  kvs.reserve(n);
  // Each key i maps to true when i is a multiple of 3.
  for (int i = 0; i < n; ++i) kvs.emplace_back(m.z(i), m.b(i % 3 == 0));
  term t = m.map(m.b(false), kvs, m.int_t(), m.tc("bool"));
  orvanekit::common::Scoped_depth_limit limit(50);
  auto r = Parse_term::parse_term(t);
  ASSERT_TRUE(r.is_ok());
  // The map converts to a call whose second argument is the dict of bindings; the first is the
  // default lambda.
  const auto* call = r.value().value.get_if<A::Call>();
  ASSERT_NE(call, nullptr);
  ASSERT_EQ(call->v.args.size(), 2U);
  const auto* dict = call->v.args[1].get_if<A::Dict>();
  ASSERT_NE(dict, nullptr);
  ASSERT_EQ(dict->v.keys.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(py(*dict->v.keys[0]), "0");
  EXPECT_EQ(py(*dict->v.keys[n - 1]), std::to_string(n - 1));
  // n - 1 is 49999, which leaves remainder 1 when divided by 3, so the last value is False.
  EXPECT_EQ(py(dict->v.values[n - 1]), (n - 1) % 3 == 0 ? "True" : "False");
}

// Deep values convert on the large stack the command runs on.
TEST(ParseTerm, DeepNestingOnTheLargeStack) {
  constexpr int depth = 20000;
  Mk m;
  term t = m.z(7);
  // 20000 single-element tuples around the int 7, converted by recursion.
  for (int i = 0; i < depth; ++i) t = m.tuple({t});
  std::string inner;
  // ASSERT inside the lambda returns only from the lambda; inner then stays empty and the check
  // after it fails.
  orvanekit::common::run_with_large_stack([&] {
    auto r = Parse_term::parse_term(t);
    ASSERT_TRUE(r.is_ok());
    const A::expr* e = &r.value().value;
    for (int i = 0; i < depth; ++i) {
      const auto* tup = e->get_if<A::Tuple>();
      ASSERT_NE(tup, nullptr);
      ASSERT_EQ(tup->v.elts.size(), 1U);
      // Descends one tuple level per step to reach the innermost value.
      e = &tup->v.elts[0];
    }
    inner = py(*e);
  });
  EXPECT_EQ(inner, "7");
}

TEST(ParseTerm, DeepNestingEndsInStackOverflow) {
  Mk m;
  term t = m.z(1);
  // 300 levels of nesting against a limit of 100.
  for (int i = 0; i < 300; ++i) t = m.tuple({t});
  {
    orvanekit::common::Scoped_depth_limit limit(100);
    // The depth limit raises an exception that is not a Failure or an Invalid_argument, so
    // failure_of reports its to_string text.
    EXPECT_EQ(failure_of([&] { (void)Parse_term::parse_term(t); }), "Stack overflow");
  }
  ty deep = m.int_t();
  // A type nested 300 lists deep hits the same limit in the annotation code.
  for (int i = 0; i < 300; ++i) deep = m.list_t(deep);
  {
    orvanekit::common::Scoped_depth_limit limit(100);
    EXPECT_EQ(failure_of([&] { PC::parse_constr_to_type_annot(deep.view()); }), "Stack overflow");
  }
  // Without the limit both convert.
  EXPECT_TRUE(Parse_term::parse_term(t).is_ok());
  EXPECT_NO_THROW(PC::parse_constr_to_type_annot(deep.view()));
}

}  // namespace
