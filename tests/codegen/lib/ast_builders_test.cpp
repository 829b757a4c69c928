// The idiom builders: the exact nodes they make and their failures.
#include <gtest/gtest.h>

#include "kit/common/exn.hpp"
#include "tests/codegen/lib/ast_test_util.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace ast_test;
using A::expr;
using A::stmt;
namespace C = orvanekit::common;

// Runs f and returns the message text that orvanex_test::failure_text reports for an exception of
// type E thrown by it, so each test can check the exact wording of a builder's error.
template <class E, class F>
std::string error_of(F&& f) {
  return orvanex_test::failure_text<E>(std::forward<F>(f));
}

// Splices the argument between raw string pieces, so id must be a string literal; NAME("x") gives
// the JSON of a Name with id "x" in Load context.
#define NAME(id) R"(["Name", {"id": ")" id R"(", "ctx": ["Load"]}])"
// Gives the JSON of a String constant with a null kind; the text is pasted in unescaped, so it
// must not hold quotes or backslashes.
#define STR(s) R"(["Constant", {"value": ["String", ")" s R"("], "kind": null}])"
// Stringizes n with #, so INT(1) puts a bare number 1 into the JSON rather than a quoted string.
#define INT(n) R"(["Constant", {"value": ["Int", )" #n R"(], "kind": null}])"
// The JSON of an arguments record with no parameters of any kind, used for lambdas, test functions
// and empty_arguments.
#define NO_ARGS \
  R"({"posonlyargs": [], "args": [], "vararg": null, "kwonlyargs": [], "kw_defaults": [], "kwarg": null, "defaults": []})"

// ---------------------------------------------------------------------------
// Names, literals, characters, tuples and lists

TEST(AstBuilders, ArgNames) {
  // Names are "arg" followed by the zero-based index, from arg0 up to arg(n-1).
  EXPECT_EQ(A::anonymous_arg_names(3), (std::vector<std::string>{"arg0", "arg1", "arg2"}));
  EXPECT_TRUE(A::anonymous_arg_names(0).empty());
  // Eleven names reach a two-digit index, which shows the suffix is not zero-padded: the last name
  // is "arg10", not "arg010".
  auto eleven = A::anonymous_arg_names(11);
  ASSERT_EQ(eleven.size(), 11u);
  EXPECT_EQ(eleven.back(), "arg10");
  // A negative count is rejected rather than giving an empty list, unlike a count of zero.
  EXPECT_THROW(A::anonymous_arg_names(-1), C::Invalid_argument);
}

TEST(AstBuilders, Literals) {
  // The context the builders put on the expressions they make, which shows as ["Load"] in the
  // expected JSON below.
  EXPECT_EQ(A::mk_ctx(), A::expr_context::Load);
  // The simple flag the builders give to AnnAssign, which shows as "simple": 1 in the expected
  // JSON below.
  EXPECT_EQ(A::mk_ann_assign_simple_flat(), 1);
  EXPECT_EQ(json_of(A::mk_bool_expr(true)), norm(R"(["Constant", {"value": ["Bool", true], "kind": null}])"));
  EXPECT_EQ(json_of(A::mk_string_expr("hi")), norm(STR("hi")));
  EXPECT_EQ(json_of(A::mk_name_expr("x")), norm(NAME("x")));
}

TEST(AstBuilders, Characters) {
  // The first bool is the most significant bit: 0,1,0,0,0,0,0,1 reads as 0b01000001 = 65, which is
  // 'A'.
  EXPECT_EQ(A::bools_to_char({false, true, false, false, false, false, false, true}), 'A');
  EXPECT_EQ(A::bools_to_char(std::vector<bool>(8, false)), 0);
  EXPECT_EQ(A::bools_to_char(std::vector<bool>(8, true)), 255);
  // bools_of_char puts the least significant bit first: '0' is 0x30 = 0b00110000, so bits 4 and 5
  // come out at positions 4 and 5 of the list.
  EXPECT_EQ(A::bools_of_char('0'), (std::vector<bool>{false, false, false, false, true, true, false, false}));
  // The two orders are opposite: a round trip reverses the bits.
  EXPECT_EQ(A::bools_to_char(A::bools_of_char(0x01)), 0x80);
  // Short, long and empty lists all fail with the same message, so only exactly eight elements
  // pass.
  for (std::size_t n : {7u, 9u, 0u})
    EXPECT_EQ(error_of<C::Invalid_argument>([&] { A::bools_to_char(std::vector<bool>(n, true)); }),
              "bools_to_char: list must contain exactly 8 booleans");

  // A list of eight Bool constant expressions, in the same order as the bools that gave 'A' above.
  std::vector<expr> bits;
  for (bool b : {false, true, false, false, false, false, false, true}) bits.push_back(A::mk_bool_expr(b));
  // The eight Bool constants are turned into a one-character String constant, here "A".
  EXPECT_EQ(json_of(A::char_expr_of_bool_list_expr(bits)), norm(STR("A")));
  std::vector<expr> high(8, A::mk_bool_expr(true));
  // Index 1 of the constant's value variant is the String alternative, so an all-true list gives a
  // String and not some other constant kind.
  EXPECT_EQ(A::char_expr_of_bool_list_expr(high).get_if<A::Constant>()->v.value.index(), 1u);
  // All eight bits set give the single byte 0xff, which is kept as a raw byte in the string.
  EXPECT_EQ(std::get<A::String>(A::char_expr_of_bool_list_expr(high).get_if<A::Constant>()->v.value).v, "\xff");

  // A bad element is reported before a bad count.
  std::vector<expr> bad = {A::mk_bool_expr(false), A::mk_bool_expr(true), name("x")};
  // This list has only three elements, so it also has the wrong count; the element message shows
  // the elements are checked before the length.
  EXPECT_EQ(error_of<C::Invalid_argument>([&] { A::char_expr_of_bool_list_expr(bad); }),
            "bool_list_expr_to_string: expected bool constant");
  // An Int, a String and a Unit constant are each rejected, even when they sit at the last of
  // eight places and everything before them is a valid Bool.
  for (const expr& other : std::vector<expr>{int_c(1), str_c("t"), A::Constant{A::constant{A::Unit{}, std::nullopt}}}) {
    std::vector<expr> l(8, A::mk_bool_expr(true));
    l[7] = other;
    EXPECT_EQ(error_of<C::Invalid_argument>([&] { A::char_expr_of_bool_list_expr(l); }),
              "bool_list_expr_to_string: expected bool constant");
  }
  // The kind of a Bool constant is not looked at.
  std::vector<expr> kinded(8, expr(A::Constant{A::constant{A::Bool{false}, "k"}}));
  EXPECT_EQ(json_of(A::char_expr_of_bool_list_expr(kinded)), R"(["Constant",{"value":["String","\u0000"],"kind":null}])");
  // Seven valid Bool constants pass the element check and then fail on the count, with the
  // bools_to_char message.
  EXPECT_EQ(error_of<C::Invalid_argument>(
                [&] { A::char_expr_of_bool_list_expr(std::vector<expr>(7, A::mk_bool_expr(true))); }),
            "bools_to_char: list must contain exactly 8 booleans");
}

TEST(AstBuilders, TuplesAndLists) {
  // An empty tuple still carries the Load context and an empty dims list.
  EXPECT_EQ(json_of(A::tuple_of_exprs({})), R"(["Tuple",{"elts":[],"ctx":["Load"],"dims":[]}])");
  // Even one annotation is wrapped in a Tuple slice, giving the shape tuple[(int,)] rather than
  // tuple[int].
  EXPECT_EQ(json_of(A::tuple_annot_of_annots({name("int")})),
            norm(R"(["Subscript", {"value": )" NAME("tuple") R"(, "slice": ["Tuple", {"elts": [)" NAME(
                "int") R"(], "ctx": ["Load"], "dims": []}], "ctx": ["Load"]}])"));
  // With no annotations the slice is an empty Tuple, not missing.
  EXPECT_EQ(json_of(A::tuple_annot_of_annots({})),
            norm(R"(["Subscript", {"value": )" NAME(
                "tuple") R"(, "slice": ["Tuple", {"elts": [], "ctx": ["Load"], "dims": []}], "ctx": ["Load"]}])"));
  EXPECT_EQ(json_of(A::empty_list_expr()), R"(["List",{"elts":[],"ctx":["Load"]}])");
  EXPECT_EQ(json_of(A::list_of_exprs({int_c(1)})), norm(R"(["List", {"elts": [)" INT(1) R"(], "ctx": ["Load"]}])"));

  // The tail has Store context on purpose.
  expr tail = A::List{A::list_expr{{name("y")}, A::expr_context::Store}};
  // Cons puts the head in front of the tail's elements and the result takes Load context, so the
  // tail's Store is dropped.
  EXPECT_EQ(json_of(A::cons_list_expr(name("x"), tail)),
            norm(R"(["List", {"elts": [)" NAME("x") "," NAME("y") R"(], "ctx": ["Load"]}])"));
  // Only a List node is accepted as the tail; an empty Tuple is refused even though it is a
  // sequence.
  EXPECT_EQ(error_of<C::Invalid_argument>([&] { A::cons_list_expr(name("x"), A::tuple_of_exprs({})); }),
            "cons_list_expr: tail is not a list expr");
  // The empty arguments record serialises to NO_ARGS, with every list empty and vararg and kwarg
  // null.
  EXPECT_EQ(J::compact_string(A::arguments_to_yojson(A::empty_arguments())), norm(NO_ARGS));
}

TEST(AstBuilders, Assignments) {
  // With no annotation the builder makes a plain Assign with the target as its only element and a
  // null type_comment.
  EXPECT_EQ(json_of(A::mk_assign(name("x"), std::nullopt, int_c(1))),
            norm(R"(["Assign", {"targets": [)" NAME("x") R"(], "value": )" INT(1) R"(, "type_comment": null}])"));
  // simple is 1 whatever the target.
  expr target = A::Attribute{A::attribute_expr{name("o"), "a", A::expr_context::Load}};
  // Given an annotation, the builder makes an AnnAssign instead of an Assign.
  A::stmt s = A::mk_assign(target, name("int"), int_c(1));
  const auto* ann = s.get_if<A::AnnAssign>();
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(ann->v.simple, 1);
  // For a Name target the annotated form carries the target, annotation and value as given, with
  // simple 1.
  EXPECT_EQ(json_of(A::mk_assign(name("x"), name("int"), int_c(1))),
            norm(R"(["AnnAssign", {"target": )" NAME("x") R"(, "annotation": )" NAME(
                "int") R"(, "value": )" INT(1) R"(, "simple": 1}])"));
}

// ---------------------------------------------------------------------------
// Type annotations, dataclasses and unions

TEST(AstBuilders, BuiltinTypeNames) {
  // The table holds four pairs of a source type name and the Python name it maps to.
  ASSERT_EQ(A::builtin_type_names.size(), 4u);
  // Entry 2 maps "string" to the Python type "str".
  EXPECT_EQ(A::builtin_type_names[2].first, "string");
  EXPECT_EQ(A::builtin_type_names[2].second, "str");
  EXPECT_EQ(A::builtin_type_names[3].second, "float");
}

TEST(AstBuilders, TypeAnnotations) {
  using A::TypeApp;
  using A::TypeName;
  // A bare type name becomes a Name expression with that id.
  EXPECT_EQ(json_of(A::type_annot_of_type_expr(TypeName{"a"})), norm(NAME("a")));
  // With one argument the slice is the argument itself, list[int], not a one-element Tuple.
  EXPECT_EQ(json_of(A::type_annot_of_type_expr(TypeApp{"list", {TypeName{"int"}}})),
            norm(R"(["Subscript", {"value": )" NAME("list") R"(, "slice": )" NAME("int") R"(, "ctx": ["Load"]}])"));
  // With two or more arguments the slice is a Tuple; arguments that are applications themselves
  // are converted by the same rule, giving list[dict[str, int]].
  EXPECT_EQ(
      json_of(A::type_annot_of_type_expr(TypeApp{"list", {TypeApp{"dict", {TypeName{"str"}, TypeName{"int"}}}}})),
      norm(R"(["Subscript", {"value": )" NAME("list") R"(, "slice": ["Subscript", {"value": )" NAME(
          "dict") R"(, "slice": ["Tuple", {"elts": [)" NAME("str") "," NAME(
          "int") R"(], "ctx": ["Load"], "dims": []}], "ctx": ["Load"]}], "ctx": ["Load"]}])"));
  // Three arguments give a three-element Tuple slice.
  expr three = A::type_annot_of_type_expr(TypeApp{"tuple", {TypeName{"a"}, TypeName{"b"}, TypeName{"c"}}});
  EXPECT_EQ(three.get_if<A::Subscript>()->v.slice.get_if<A::Tuple>()->v.elts.size(), 3u);
  // An application with no arguments raises Failure, not Invalid_argument, with a message starting
  // "Never:".
  EXPECT_EQ(error_of<C::Failure>([&] { A::type_annot_of_type_expr(TypeApp{"list", {}}); }),
            "Never: empty type arg exprs");
  // The same failure is raised when the empty application is nested as a later argument, so nested
  // arguments are checked too.
  EXPECT_EQ(error_of<C::Failure>(
                [&] { A::type_annot_of_type_expr(TypeApp{"list", {TypeName{"a"}, TypeApp{"option", {}}}}); }),
            "Never: empty type arg exprs");

  // Names chain to the left: {"a","b","c"} becomes a[b][c], with the first name at the innermost
  // value.
  EXPECT_EQ(json_of(A::type_annot_of_chained_generic_types({"a", "b", "c"})),
            norm(R"(["Subscript", {"value": ["Subscript", {"value": )" NAME("a") R"(, "slice": )" NAME(
                "b") R"(, "ctx": ["Load"]}], "slice": )" NAME("c") R"(, "ctx": ["Load"]}])"));
  // A single name gives a bare Name with no Subscript.
  EXPECT_EQ(json_of(A::type_annot_of_chained_generic_types({"a"})), norm(NAME("a")));
  // An empty name list fails, as opposed to giving some default expression.
  EXPECT_EQ(error_of<C::Invalid_argument>([] { A::type_annot_of_chained_generic_types({}); }),
            "type_annot_of_chained_generic_types: empty type name list");

  // No type parameters give the bare name; one gives Generic[a]; two or more give a Tuple slice,
  // as with type applications.
  EXPECT_EQ(json_of(A::mk_generic_type_annot("Generic", {})), norm(NAME("Generic")));
  EXPECT_EQ(json_of(A::mk_generic_type_annot("Generic", {"a"})),
            norm(R"(["Subscript", {"value": )" NAME("Generic") R"(, "slice": )" NAME("a") R"(, "ctx": ["Load"]}])"));
  EXPECT_EQ(json_of(A::mk_generic_type_annot("Generic", {"a", "b"})),
            norm(R"(["Subscript", {"value": )" NAME("Generic") R"(, "slice": ["Tuple", {"elts": [)" NAME(
                "a") "," NAME("b") R"(], "ctx": ["Load"], "dims": []}], "ctx": ["Load"]}])"));
}

// f records each name it is given, so the test can check both which names map_type_expr visits and
// in what order.
TEST(AstBuilders, MapTypeExpr) {
  std::vector<std::string> seen;
  auto f = [&](const std::string& n) {
    seen.push_back(n);
    return n == "string" ? std::string("str") : n;
  };
  // The test type is dict[string, list[int]].
  A::type_expr te = A::TypeApp{"dict", {A::TypeName{"string"}, A::TypeApp{"list", {A::TypeName{"int"}}}}};
  A::type_expr out = A::map_type_expr(te, f);
  // Visiting is post-order, left to right: each argument is mapped before its application's own
  // name, so "int" comes before "list" and "list" before "dict".
  EXPECT_EQ(seen, (std::vector<std::string>{"string", "int", "list", "dict"}));
  // The results are compared through their annotation JSON, so only the shape and names they
  // produce matter.
  EXPECT_EQ(json_of(A::type_annot_of_type_expr(out)),
            json_of(A::type_annot_of_type_expr(
                A::TypeApp{"dict", {A::TypeName{"str"}, A::TypeApp{"list", {A::TypeName{"int"}}}}})));
}

TEST(AstBuilders, Dataclasses) {
  // A class with no fields gets a lone Pass as its body, no bases, and a dataclass decorator.
  EXPECT_EQ(json_of(A::mk_dataclass_def("Empty", {}, {})),
            norm(R"(["ClassDef", {"name": "Empty", "bases": [], "keywords": [], "body": [["Pass"]],
                                  "decorator_list": [)" NAME("dataclass") R"(]}])"));
  // Type parameters become a Generic[...] base; each field becomes an AnnAssign with no value and
  // simple 1.
  EXPECT_EQ(json_of(A::mk_dataclass_def("Single", {"a"}, {{"arg0", A::TypeName{"a"}}})),
            norm(R"(["ClassDef", {"name": "Single",
                 "bases": [["Subscript", {"value": )" NAME("Generic") R"(, "slice": )" NAME("a") R"(, "ctx": ["Load"]}]],
                 "keywords": [],
                 "body": [["AnnAssign", {"target": )" NAME("arg0") R"(, "annotation": )" NAME(
                     "a") R"(, "value": null, "simple": 1}]],
                 "decorator_list": [)" NAME("dataclass") R"(]}])"));
  // A field's annotation failure comes first.
  EXPECT_EQ(error_of<C::Failure>([] { A::mk_dataclass_def("D", {"a"}, {{"x", A::TypeApp{"list", {}}}}); }),
            "Never: empty type arg exprs");

  // Building a value is a call to the class name, with the positional values in the order given.
  EXPECT_EQ(json_of(A::mk_dataclass_value("Pair", {name("x"), name("y")}, {})),
            norm(R"(["Call", {"func": )" NAME("Pair") R"(, "args": [)" NAME("x") "," NAME(
                "y") R"(], "keywords": []}])"));
  // Keyword values follow the positional ones and keep their given order, k before j.
  EXPECT_EQ(json_of(A::mk_dataclass_value("P", {int_c(1)}, {{"k", name("v")}, {"j", int_c(2)}})),
            norm(R"(["Call", {"func": )" NAME("P") R"(, "args": [)" INT(1) R"(],
                 "keywords": [{"arg": "k", "value": )" NAME("v") R"(}, {"arg": "j", "value": )" INT(2) R"(}]}])"));
}

TEST(AstBuilders, Unions) {
  // Members are joined with BitOr, giving Status = str | int as a plain Assign.
  EXPECT_EQ(json_of(A::mk_union_def("Status", {name("str"), name("int")})),
            norm(R"(["Assign", {"targets": [)" NAME("Status") R"(],
                 "value": ["BinOp", {"left": )" NAME("str") R"(, "op": ["BitOr"], "right": )" NAME("int") R"(}],
                 "type_comment": null}])"));
  // One member is assigned as it is, with no BinOp around it.
  EXPECT_EQ(json_of(A::mk_union_def("One", {name("A")})),
            norm(R"(["Assign", {"targets": [)" NAME("One") R"(], "value": )" NAME("A") R"(, "type_comment": null}])"));
  // The message names def_union although the function is mk_union_def.
  EXPECT_EQ(error_of<C::Invalid_argument>([] { A::mk_union_def("U", {}); }), "def_union: empty union");

  // Four members nest to the left: ((a | b) | c) | d.
  stmt four = A::mk_union_def("U", {name("a"), name("b"), name("c"), name("d")});
  // Walks down the left spine: the last member is the top-level right operand, and the first two
  // share the deepest BinOp.
  const expr& v = four.get_if<A::Assign>()->v.value;
  const auto* top = v.get_if<A::BinOp>();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->v.right.get_if<A::Name>()->v.id, "d");
  const auto* mid = top->v.left.get_if<A::BinOp>();
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->v.right.get_if<A::Name>()->v.id, "c");
  const auto* low = mid->v.left.get_if<A::BinOp>();
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->v.left.get_if<A::Name>()->v.id, "a");
  EXPECT_EQ(low->v.right.get_if<A::Name>()->v.id, "b");
}

// ---------------------------------------------------------------------------
// Defaultdicts, assertions, test functions and test data

#define LAMBDA(body) R"(["Lambda", {"args": )" NO_ARGS R"(, "body": )" body R"(}])"

TEST(AstBuilders, Defaultdicts) {
  // The annotation is defaultdict[int, str], with the two names in a Tuple slice.
  EXPECT_EQ(json_of(A::mk_defaultdict_type_annotation("int", "str")),
            norm(R"(["Subscript", {"value": )" NAME("defaultdict") R"(, "slice": ["Tuple", {"elts": [)" NAME(
                "int") "," NAME("str") R"(], "ctx": ["Load"], "dims": []}], "ctx": ["Load"]}])"));
  // The default value is wrapped in a lambda with no parameters, and with no entries that lambda
  // is the only argument.
  EXPECT_EQ(json_of(A::mk_defaultdict_value(int_c(0), {})),
            norm(R"(["Call", {"func": )" NAME("defaultdict") R"(, "args": [)" LAMBDA(INT(0)) R"(], "keywords": []}])"));
  // Entries become a Dict as the second argument, keeping keys and values in the order given.
  EXPECT_EQ(json_of(A::mk_defaultdict_value(int_c(0), {{int_c(1), int_c(10)}, {int_c(2), int_c(20)}})),
            norm(R"(["Call", {"func": )" NAME("defaultdict") R"(, "args": [)" LAMBDA(INT(0)) R"(,
                 ["Dict", {"keys": [)" INT(1) "," INT(2) R"(], "values": [)" INT(10) "," INT(20) R"(]}]],
                 "keywords": []}])"));
}

TEST(AstBuilders, AssertEq) {
  // The assertion is a single-operator Eq comparison with no message.
  EXPECT_EQ(json_of(A::mk_assert_eq(name("a"), name("b"))),
            norm(R"(["Assert", {"test": ["Compare", {"left": )" NAME("a") R"(, "ops": [["Eq"]],
                 "comparators": [)" NAME("b") R"(]}], "msg": null}])"));
}

TEST(AstBuilders, TestFunctions) {
  // The closing assertion shared by both expected test bodies: assert result == expected.
  const char* assert_json = R"(["Assert", {"test": ["Compare", {"left": )" NAME("result") R"(, "ops": [["Eq"]],
                               "comparators": [)" NAME("expected") R"(]}], "msg": null}])";
  // With no docstring and no annotation, the body is result = f(...), then expected = ..., then
  // the assertion; the input pairs go into keyword arguments, and no positional ones are passed.
  stmt plain = A::mk_test_function_def("test_0", "f", std::nullopt, {{"x", int_c(1)}, {"y", str_c("s")}},
                                       std::nullopt, int_c(2));
  EXPECT_EQ(json_of(plain),
            norm(std::string(R"(["FunctionDef", {"name": "test_0", "args": )" NO_ARGS R"(, "body": [
                 ["Assign", {"targets": [)" NAME("result") R"(], "value": ["Call", {"func": )" NAME(
                     "f") R"(, "args": [], "keywords": [{"arg": "x", "value": )" INT(1) R"(},
                     {"arg": "y", "value": )" STR("s") R"(}]}], "type_comment": null}],
                 ["Assign", {"targets": [)" NAME("expected") R"(], "value": )" INT(2) R"(, "type_comment": null}],
                 )") + assert_json +
                 R"(], "decorator_list": [], "returns": null, "type_comment": null, "type_params": []}])"));

  // A docstring comes first as an expression statement of a String, and the annotation is placed
  // on both result and expected as AnnAssign statements.
  stmt documented = A::mk_test_function_def("test_1", "g", "Region 1", {}, name("int"), int_c(3));
  EXPECT_EQ(json_of(documented),
            norm(std::string(R"(["FunctionDef", {"name": "test_1", "args": )" NO_ARGS R"(, "body": [
                 ["ExprStmt", {"value": )" STR("Region 1") R"(}],
                 ["AnnAssign", {"target": )" NAME("result") R"(, "annotation": )" NAME(
                     "int") R"(, "value": ["Call", {"func": )" NAME("g") R"(, "args": [], "keywords": []}], "simple": 1}],
                 ["AnnAssign", {"target": )" NAME("expected") R"(, "annotation": )" NAME(
                     "int") R"(, "value": )" INT(3) R"(, "simple": 1}],
                 )") + assert_json +
                 R"(], "decorator_list": [], "returns": null, "type_comment": null, "type_params": []}])"));
}

TEST(AstBuilders, TestData) {
  // Each item is a dict with keys "input_kwargs" and "expected", and the keyword pairs become a
  // nested Dict with string keys.
  const char* item_json = R"(["Dict", {"keys": [)" STR("input_kwargs") "," STR("expected") R"(], "values": [
                               ["Dict", {"keys": [)" STR("x") R"(], "values": [)" INT(1) R"(]}], )" INT(2) R"(]}])";
  EXPECT_EQ(json_of(A::mk_test_data_dict_item({{"x", int_c(1)}}, int_c(2))), norm(item_json));
  // No keyword pairs still give an empty nested Dict, not a missing one.
  EXPECT_EQ(json_of(A::mk_test_data_dict_item({}, name("e"))),
            norm(R"(["Dict", {"keys": [)" STR("input_kwargs") "," STR("expected") R"(], "values": [
                   ["Dict", {"keys": [], "values": []}], )" NAME("e") R"(]}])"));

  // The table is annotated as dict[str, dict[str, Any]].
  const std::string annotation =
      R"(["Subscript", {"value": )" NAME("dict") R"(, "slice": ["Tuple", {"elts": [)" NAME(
          "str") R"(, ["Subscript", {"value": )" NAME("dict") R"(, "slice": ["Tuple", {"elts": [)" NAME(
          "str") "," NAME("Any") R"(], "ctx": ["Load"], "dims": []}], "ctx": ["Load"]}]], "ctx": ["Load"],
          "dims": []}], "ctx": ["Load"]}])";
  // The table is the variable tests; the names, keyword lists and expected values are matched by
  // position.
  EXPECT_EQ(json_of(A::mk_test_data_dict({"t0"}, {{{"x", int_c(1)}}}, {int_c(2)})),
            norm(R"(["AnnAssign", {"target": )" NAME("tests") R"(, "annotation": )" + annotation +
                 R"(, "value": ["Dict", {"keys": [)" STR("t0") R"(], "values": [)" + item_json +
                 R"(]}], "simple": 1}])"));
  // With no tests the table is an empty Dict, but it still keeps its annotation.
  EXPECT_EQ(json_of(A::mk_test_data_dict({}, {}, {})),
            norm(R"(["AnnAssign", {"target": )" NAME("tests") R"(, "annotation": )" + annotation +
                 R"(, "value": ["Dict", {"keys": [], "values": []}], "simple": 1}])"));
  // Here the expected list is shorter than the other two (two, two and one), and the build is
  // refused.
  EXPECT_THROW(A::mk_test_data_dict({"a", "b"}, {{}, {}}, {int_c(1)}), C::Invalid_argument);
  // Never a table with more keys than entries.
  EXPECT_THROW(A::mk_test_data_dict({"a", "b"}, {{}}, {int_c(1)}), C::Invalid_argument);
}

TEST(AstBuilders, NodesPassedInAreKept) {
  // The same node may be placed into several results; they stay independent.
  expr shared = name("T");
  // The same node is used both as the annotation and as the expected value.
  stmt s = A::mk_test_function_def("t", "f", std::nullopt, {}, shared, shared);
  const auto& body = s.get_if<A::FunctionDef>()->v->body;
  // With no docstring the result assignment is body[0] and the expected assignment is body[1], and
  // both carry an annotation structurally equal to shared.
  EXPECT_TRUE(A::equal_expr(body[0].get_if<A::AnnAssign>()->v.annotation, shared));
  EXPECT_TRUE(A::equal_expr(body[1].get_if<A::AnnAssign>()->v.annotation, shared));
}

}  // namespace
