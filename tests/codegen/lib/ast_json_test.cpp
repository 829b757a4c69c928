// The JSON form of the syntax tree: exact output, and reading it back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "codegen/lib/node_budget.hpp"
#include "codegen/lib/statement_output.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "tests/codegen/lib/ast_test_util.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace ast_test;
using A::expr;
using A::stmt;
using Ctx = A::expr_context;

// Shorthand for the empty argument record: every list is empty and every option absent, which the
// FunctionDef example below shows written out in full.
A::arguments no_args() { return A::empty_arguments(); }

// ---------------------------------------------------------------------------
// Writing

TEST(AstJson, WorkedExamples) {
  // Variants are written as ["Tag", payload] and a Name's context as its own one-element array;
  // the spaced expected text goes through norm so it can be set against json_of's compact output,
  // which the next lines compare without it.
  EXPECT_EQ(json_of(name("x")), norm(R"(["Name", {"id": "x", "ctx": ["Load"]}])"));
  // An absent constant kind is written as null, not left out, and the Int payload is itself a
  // tagged array.
  EXPECT_EQ(json_of(int_c(1)), norm(R"(["Constant", {"value": ["Int", 1], "kind": null}])"));
  // A whole float stays a float.
  EXPECT_EQ(json_of(float_c(2.0)), R"(["Constant",{"value":["Float",2.0],"kind":null}])");

  // Each comparison operator is written as its own array, so the one-operator list becomes
  // [["Eq"]].
  expr cmp = A::Compare{name("x"), {A::cmpop::Eq}, {int_c(1)}};
  EXPECT_EQ(json_of(cmp), norm(R"(["Compare", {"left": ["Name", {"id": "x", "ctx": ["Load"]}], "ops": [["Eq"]],
                                  "comparators": [["Constant", {"value": ["Int", 1], "kind": null}]]}])"));

  // The simple flag is given as the integer 1 and is written as that number, not as a boolean.
  stmt ann = A::AnnAssign{A::ann_assign_stmt{name("x"), name("int"), int_c(1), 1}};
  EXPECT_EQ(json_of(ann), norm(R"(["AnnAssign", {"target": ["Name", {"id": "x", "ctx": ["Load"]}],
      "annotation": ["Name", {"id": "int", "ctx": ["Load"]}],
      "value": ["Constant", {"value": ["Int", 1], "kind": null}], "simple": 1}])"));

  // With empty arguments, every field of the argument record still appears: lists as [] and the
  // absent vararg and kwarg as null.
  stmt f = A::FunctionDef{A::function_def_stmt{"f", no_args(), {A::Pass{}}, {}, std::nullopt, std::nullopt, {}}};
  EXPECT_EQ(json_of(f), norm(R"(["FunctionDef", {"name": "f", "args": {"posonlyargs": [], "args": [],
      "vararg": null, "kwonlyargs": [], "kw_defaults": [], "kwarg": null, "defaults": []}, "body": [["Pass"]],
      "decorator_list": [], "returns": null, "type_comment": null, "type_params": []}])"));

  stmt cls = A::ClassDef{A::class_def_stmt{
      "Point", {}, {}, {A::AnnAssign{A::ann_assign_stmt{name("x"), name("int"), std::nullopt, 1}}}, {name("dataclass")}}};
  EXPECT_EQ(json_of(cls), norm(R"(["ClassDef", {"name": "Point", "bases": [], "keywords": [],
      "body": [["AnnAssign", {"target": ["Name", {"id": "x", "ctx": ["Load"]}],
                "annotation": ["Name", {"id": "int", "ctx": ["Load"]}], "value": null, "simple": 1}]],
      "decorator_list": [["Name", {"id": "dataclass", "ctx": ["Load"]}]]}])"));

  // A keyword is written as a plain record with "arg" and "value", not as a tagged variant, unlike
  // the expressions around it.
  expr call = A::Call{A::call_expr{name("f"), {int_c(1)}, {A::keyword{"k", name("x")}}}};
  EXPECT_EQ(json_of(call), norm(R"(["Call", {"func": ["Name", {"id": "f", "ctx": ["Load"]}],
      "args": [["Constant", {"value": ["Int", 1], "kind": null}]],
      "keywords": [{"arg": "k", "value": ["Name", {"id": "x", "ctx": ["Load"]}]}]}])"));

  // Pass has no payload, so it is written as a one-element array, and list_of wraps the statement
  // into the outer array the statement list uses.
  EXPECT_EQ(J::compact_string(J::list_of(A::stmt_to_yojson(A::Pass{}))), R"([["Pass"]])");
}

TEST(AstJson, AbsentOptionsAndEmptyListsAreWrittenOut) {
  // The record's keys come out in declaration order, with both absent options present as null.
  EXPECT_EQ(J::compact_string(A::arg_to_yojson(A::arg{"x", std::nullopt, std::nullopt})),
            R"({"arg":"x","annotation":null,"type_comment":null})");
  // A key-less entry (a ** unpacking) is null at its position in "keys".
  A::dict_expr d{{std::nullopt, name("k")}, {name("m"), int_c(1)}};
  // Keys and values stay aligned by position: the first entry has no key, so "keys" holds null
  // where "values" holds the unpacked mapping.
  EXPECT_EQ(J::compact_string(A::dict_expr_to_yojson(d)),
            norm(R"({"keys": [null, ["Name", {"id": "k", "ctx": ["Load"]}]],
                     "values": [["Name", {"id": "m", "ctx": ["Load"]}], ["Constant", {"value": ["Int", 1], "kind": null}]]})"));
  A::arguments a = no_args();
  // Two keyword-only parameters whose defaults are aligned with them: "a" has none (nullopt) and
  // "b" defaults to 2.
  a.kwonlyargs = {A::arg{"a", std::nullopt, std::nullopt}, A::arg{"b", std::nullopt, std::nullopt}};
  a.kw_defaults = {std::nullopt, int_c(2)};
  // Index 4 of the written record is kw_defaults, the fifth field after posonlyargs, args, vararg
  // and kwonlyargs; the missing default stays as null in its slot.
  EXPECT_EQ(J::compact_string(A::arguments_to_yojson(a).get_assoc()[4].value),
            R"([null,["Constant",{"value":["Int",2],"kind":null}]])");
  // Set's payload is the bare list of elements, not a record, so an empty set is ["Set",[]].
  EXPECT_EQ(json_of(A::Set{{}}), R"(["Set",[]])");
  EXPECT_EQ(json_of(A::Compare{name("x"), {}, {}}),
            R"(["Compare",{"left":["Name",{"id":"x","ctx":["Load"]}],"ops":[],"comparators":[]}])");
  // A default module has an empty body, written as an empty list rather than omitted.
  EXPECT_EQ(J::compact_string(A::module_ast_to_yojson(A::module_ast{})), R"({"body":[]})");
}

TEST(AstJson, OperatorsKeepTheirOwnArrays) {
  // BoolOp and UnaryOp carry only the operator, so their payload is the operator's own array; in
  // BinOp the operator sits in the record's "op" field.
  EXPECT_EQ(json_of(A::BoolOp{A::bool_op::And}), R"(["BoolOp",["And"]])");
  EXPECT_EQ(json_of(A::UnaryOp{A::unary_op::Not}), R"(["UnaryOp",["Not"]])");
  EXPECT_EQ(json_of(A::BinOp{A::bin_op{name("a"), A::operator_::FloorDiv, name("b")}}),
            norm(R"(["BinOp", {"left": ["Name", {"id": "a", "ctx": ["Load"]}], "op": ["FloorDiv"],
                               "right": ["Name", {"id": "b", "ctx": ["Load"]}]}])"));
  // IfExp's payload is a three-element array in test, body, orelse order, with no field names.
  EXPECT_EQ(json_of(A::IfExp{name("c"), int_c(1), int_c(2)}),
            norm(R"(["IfExp", [["Name", {"id": "c", "ctx": ["Load"]}],
                               ["Constant", {"value": ["Int", 1], "kind": null}],
                               ["Constant", {"value": ["Int", 2], "kind": null}]]])"));
  // The tag is written exactly as the constructor is named, ParamSepc; the reader tables below
  // accept only that spelling.
  EXPECT_EQ(J::compact_string(A::type_param_to_yojson(A::ParamSepc{"P", std::nullopt})),
            R"(["ParamSepc",{"name":"P","default_value":null}])");
  EXPECT_EQ(J::compact_string(A::stmt_to_yojson(A::ImportFrom{{A::alias{"os", "o"}}})),
            R"(["ImportFrom",{"names":[{"name":"os","asname":"o"}]}])");
}

TEST(AstJson, ScalarsReachTheTreeUnchanged) {
  // A string with a quote, a backslash, a newline, the control byte 0x01 and the byte 0xff, its
  // length fixed at 6 so nothing is cut off.
  std::string odd = std::string("q\"\\\n\x01\xff", 6);
  J::t s = A::constant_value_to_yojson(A::String{odd});
  // The J value holds the raw bytes unchanged; any escaping belongs to turning the value into
  // text, not to building it.
  EXPECT_EQ(s.get_list()[1].get_string(), odd);
  J::t b = A::constant_value_to_yojson(A::Bytes{odd});
  EXPECT_EQ(b.get_list()[0].get_string(), "Bytes");
  EXPECT_EQ(b.get_list()[1].get_string(), odd);
  // A whole number, an infinity and NaN all stay float-kind values in J, so none of them turns
  // into an integer or a string.
  for (double x : {1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    J::t f = A::constant_value_to_yojson(A::Float{x});
    ASSERT_TRUE(f.get_list()[1].is_float());
  }
  EXPECT_TRUE(A::constant_value_to_yojson(A::Int{7}).get_list()[1].is_int());
  // Unit has no payload and is written as a one-element array.
  EXPECT_EQ(J::compact_string(A::constant_value_to_yojson(A::Unit{})), R"(["Unit"])");
  EXPECT_EQ(J::compact_string(A::constant_value_to_yojson(A::Bool{false})), R"(["Bool",false])");
}

TEST(AstJson, SharedSubtreesAreWrittenInFull) {
  expr shared = name("s");
  // The same handle used twice is written twice in full, with no reference or sharing in the
  // output; a Tuple also carries its "dims" list.
  expr pair = A::tuple_of_exprs({shared, shared});
  EXPECT_EQ(json_of(pair), norm(R"(["Tuple", {"elts": [["Name", {"id": "s", "ctx": ["Load"]}],
                                                      ["Name", {"id": "s", "ctx": ["Load"]}]],
                                             "ctx": ["Load"], "dims": []}])"));
}

// ---------------------------------------------------------------------------
// Every constructor, written and read back.

std::vector<A::ast> every_constructor() {
  // An argument record with every field filled; kw_defaults stays aligned with kwonlyargs, so "k"
  // has no default and "j" defaults to 3.
  A::arguments full;
  full.posonlyargs = {A::arg{"p", name("int"), std::nullopt}};
  full.args = {A::arg{"a", std::nullopt, "c"}};
  full.vararg = A::arg{"rest", std::nullopt, std::nullopt};
  full.kwonlyargs = {A::arg{"k", std::nullopt, std::nullopt}, A::arg{"j", std::nullopt, std::nullopt}};
  full.kw_defaults = {std::nullopt, int_c(3)};
  full.kwarg = A::arg{"kw", name("dict"), std::nullopt};
  full.defaults = {int_c(0)};

  // One expression per constructor, with constants covering every payload kind and both a present
  // and an absent kind.
  std::vector<expr> exprs = {
      A::Constant{A::constant{A::Unit{}, std::nullopt}},
      A::Constant{A::constant{A::String{"s"}, "u"}},
      A::Constant{A::constant{A::Bytes{std::string("\0\x7f\xc3\xa9", 4)}, std::nullopt}},
      A::Constant{A::constant{A::Bool{true}, std::nullopt}},
      // The ends of the system's 63-bit integer range.
      A::Constant{A::constant{A::Int{-(std::int64_t{1} << 62)}, std::nullopt}},
      A::Constant{A::constant{A::Int{(std::int64_t{1} << 62) - 1}, std::nullopt}},
      A::Constant{A::constant{A::Float{-0.0}, std::nullopt}},
      A::Constant{A::constant{A::Float{1e300}, std::nullopt}},
      A::BoolOp{A::bool_op::And},
      A::BoolOp{A::bool_op::Or},
      A::IfExp{name("c"), int_c(1), int_c(2)},
      A::Set{{}},
      A::Set{{int_c(1), int_c(2)}},
      A::ListComp{A::list_comp{name("x"), {A::comprehension{name("x", Ctx::Store), name("xs"), {name("p")}, 1}}}},
      A::List{A::list_expr{{int_c(1)}, Ctx::Del}},
      A::Tuple{A::tuple_expr{{int_c(1)}, Ctx::Store, {name("d")}}},
      A::Attribute{A::attribute_expr{name("o"), "attr", Ctx::Load}},
      A::Subscript{A::subscript_expr{name("list"), name("int"), Ctx::Load}},
      A::Call{A::call_expr{name("f"), {int_c(1)}, {A::keyword{std::nullopt, name("kw")}}}},
      A::Lambda{A::lambda_expr{full, name("x")}},
      A::Dict{A::dict_expr{{std::nullopt, str_c("k")}, {name("m"), int_c(1)}}},
  };
  // Each integer from 0 to 3 is cast to unary_op, so these loops reach the operators only as far
  // as they are numbered 0 to 3, 0 to 12 and 0 to 9.
  for (int op = 0; op < 4; ++op) exprs.push_back(A::UnaryOp{static_cast<A::unary_op>(op)});
  for (int op = 0; op < 13; ++op)
    exprs.push_back(A::BinOp{A::bin_op{int_c(op), static_cast<A::operator_>(op), int_c(1)}});
  std::vector<A::cmpop> ops;
  std::vector<expr> comparators;
  // One Compare holds all ten comparison operators, each paired with its own comparator, so ops
  // and comparators stay the same length.
  for (int op = 0; op < 10; ++op) {
    ops.push_back(static_cast<A::cmpop>(op));
    comparators.push_back(int_c(op));
  }
  exprs.push_back(A::Compare{name("x"), ops, comparators});

  // Statements with their optional fields both present (the FunctionDef, Assert with a message)
  // and absent (Assert without one, AnnAssign without a value).
  std::vector<stmt> stmts = {
      A::FunctionDef{A::function_def_stmt{
          "f", full, {A::Pass{}}, {name("deco")}, name("int"), "tc",
          {A::TypeVar{A::type_var{"T", name("int"), std::nullopt}}, A::ParamSepc{"P", std::nullopt},
           A::TypeVarTuple{"Ts", name("d")}}}},
      A::Assign{A::assign_stmt{{name("a"), name("b")}, int_c(1), "c"}},
      A::AnnAssign{A::ann_assign_stmt{name("a"), name("int"), std::nullopt, 0}},
      A::ClassDef{A::class_def_stmt{"C", {name("B")}, {A::keyword{"metaclass", name("M")}}, {A::Pass{}}, {}}},
      A::Assert{name("t"), str_c("why")},
      A::Assert{name("t"), std::nullopt},
      A::Import{{A::alias{"os", std::nullopt}}},
      A::ImportFrom{{A::alias{"x", "y"}}},
      A::ExprStmt{name("e")},
      A::Pass{},
  };

  // Every group constructor is wrapped once: a Keyword, one Expr per expression, a Module holding
  // the statements, the full arguments, an Arg, each kind of type parameter, and aliases with and
  // without asname.
  std::vector<A::ast> all;
  all.push_back(A::Keyword{A::keyword{"k", name("v")}});
  for (const auto& e : exprs) all.push_back(A::Expr{e});
  all.push_back(A::Module{A::module_ast{stmts}});
  all.push_back(A::Arguments{full});
  all.push_back(A::Arg{A::arg{"a", name("int"), "c"}});
  all.push_back(A::TypeParam{A::TypeVar{A::type_var{"T", std::nullopt, name("int")}}});
  all.push_back(A::TypeParam{A::ParamSepc{"P", name("x")}});
  all.push_back(A::TypeParam{A::TypeVarTuple{"Ts", std::nullopt}});
  all.push_back(A::Alias{A::alias{"os", "o"}});
  all.push_back(A::Alias{A::alias{"sys", std::nullopt}});
  return all;
}

// Each value goes out to J and back, then through compact text, through pretty text, and is
// rewritten from the reread value.
TEST(AstJson, EveryConstructorReadsBack) {
  for (const A::ast& a : every_constructor()) {
    J::t j = A::ast_to_yojson(a);
    std::string text = J::compact_string(j);
    SCOPED_TRACE(text);
    auto back = A::ast_of_yojson(j);
    ASSERT_TRUE(back.is_ok()) << back.error();
    // None of the constants is a NaN, which equality never finds equal to itself, so a faithful
    // reading always compares equal here.
    EXPECT_TRUE(A::equal_ast(back.value(), a));
    // Through the text as well, and in both layouts.
    auto again = A::ast_of_yojson(J::from_string(text));
    ASSERT_TRUE(again.is_ok()) << again.error();
    EXPECT_TRUE(A::equal_ast(again.value(), a));
    // Rewriting the value read back from text gives the same compact text, so writing then reading
    // then writing is stable.
    EXPECT_EQ(J::compact_string(A::ast_to_yojson(again.value())), text);
    auto pretty = A::ast_of_yojson(J::from_string(J::pretty_string(j)));
    ASSERT_TRUE(pretty.is_ok());
    EXPECT_TRUE(A::equal_ast(pretty.value(), a));
  }
}

// The output is written straight from the tree: the same text, in both
// forms, as the value that `stmt_to_yojson` builds, and the same charge to
// the node budget, made ahead by `charge_statements` and not again while
// writing.
TEST(AstJson, StatementsWrittenStraightFromTheTree) {
  // Collects a statement body from the sample: the Module's statements plus one ExprStmt per
  // expression; keywords, arguments, args, type parameters and aliases are not statements and are
  // left out.
  std::vector<stmt> body;
  for (const A::ast& a : every_constructor()) {
    if (const auto* m = std::get_if<A::Module>(&a))
      for (const stmt& s : m->v.body) body.push_back(s);
    else if (const auto* e = std::get_if<A::Expr>(&a))
      body.push_back(A::ExprStmt{e->v});
  }
  // Deep enough for the pretty form to reach its maximum indentation.
  expr deep = int_c(0);
  // Sixty BinOps nested on the left, each right operand a string of i copies of x (0 to 59
  // characters), so the nesting and the line widths both grow.
  for (int i = 0; i < 60; ++i) deep = A::BinOp{A::bin_op{deep, A::operator_::BitOr, str_c(std::string(i, 'x'))}};
  body.push_back(A::ExprStmt{deep});

  std::int64_t built_units = 0;
  J::t tree;
  {
    // The first argument is the node limit and the second the input size the failure text quotes;
    // charges made while this budget is in scope show up in used().
    A::Node_budget budget(1 << 20, 1);
    J::array a;
    for (const stmt& s : body) a.push_back(A::stmt_to_yojson(s));
    tree = J::list(std::move(a));
    // The units spent building the J tree for the whole body, read before the budget goes out of
    // scope.
    built_units = budget.used();
  }
  for (bool pretty : {false, true}) {
    SCOPED_TRACE(pretty ? "pretty" : "compact");
    // A fresh budget for each layout, so each pass starts from zero.
    A::Node_budget budget(1 << 20, 1);
    J::String_sink sink;
    std::unique_ptr<J::Writer> w =
        pretty ? std::make_unique<J::Writer>(sink, J::Pretty_options{}) : std::make_unique<J::Writer>(sink);
    A::write_statements(*w, body);
    // Writing straight from the tree charges nothing by itself.
    EXPECT_EQ(budget.used(), 0);
    EXPECT_EQ(sink.text, pretty ? J::pretty_string(tree) : J::compact_string(tree));
    // Charging the body afterwards costs exactly what building the J tree did.
    A::charge_statements(body);
    EXPECT_EQ(budget.used(), built_units);
  }
  // A limit one unit below what the body needs makes the charge fail with a Failure rather than
  // stop silently.
  A::Node_budget small(built_units - 1, 1);
  EXPECT_THROW(A::charge_statements(body), orvanekit::common::Failure);
}

// The command's output: statements taken one at a time as they are built,
// most of them kept only as their events.  Whatever the node budget and the
// depth allowed, it ends as building every statement and then charging the
// whole output with `charge_statements` ends (the same failure, or none), and
// writes what `write_statements` writes.
TEST(AstJson, StatementOutputChargesAndWritesAsTheWholeTree) {
  // Each statement is built afresh from its JSON form, which charges its
  // nodes; the deep one is built by a loop, which needs no depth.
  std::vector<std::function<stmt()>> makers;
  for (const A::ast& a : every_constructor()) {
    std::vector<stmt> some;
    if (const auto* m = std::get_if<A::Module>(&a)) some = m->v.body;
    if (const auto* e = std::get_if<A::Expr>(&a)) some.push_back(A::ExprStmt{e->v});
    for (const stmt& s : some)
      makers.push_back([j = A::stmt_to_yojson(s)] { return A::stmt_of_yojson(j).value(); });
    // Tracing the counts: after the fifth expression makers has 5 entries, a deep maker makes it
    // 6; after the sixth it has 7, another makes it 8; after the seventh it has 9 and none is
    // added, so the deep makers sit at indices 5 and 7.
    if (makers.size() > 4 && makers.size() < 8)
      makers.push_back([] {
        expr deep = int_c(0);
        // Forty BinOps nested by a loop, so building them needs no recursion, while any recursive
        // walk over them goes forty levels down.
        for (int i = 0; i < 40; ++i) deep = A::BinOp{A::bin_op{deep, A::operator_::Add, str_c(std::string(i, 'y'))}};
        return stmt(A::ExprStmt{deep});
      });
  }
  // More than ten makers are needed for the pairing at i % 9 == 3 below to happen.
  ASSERT_GT(makers.size(), 10u);

  // The outcome of a run: "ok" and the output in both forms, or the failure
  // and whether it came while building or once all was built.
  auto outcome = [&](std::int64_t limit, bool by_statement) -> std::string {
    // The label changes once every statement is built, so a failure tells which phase it came
    // from, and both runs must agree on it.
    std::string when = "while building: ";
    try {
      // The budget lives inside the try, so it is gone before a handler runs; the 99 appears in
      // any failure text, the same for both runs.
      A::Node_budget budget(limit, 99);
      std::vector<stmt> all;
      A::Statement_output out;
      for (std::size_t i = 0; i < makers.size(); ++i) {
        // A few made all at once, among the ones made one at a time.
        if (by_statement && i % 9 == 3 && i + 1 < makers.size()) {
          std::vector<stmt> two;
          two.push_back(makers[i]());
          two.push_back(makers[i + 1]());
          out.add_all(std::move(two));
          ++i;
        } else if (by_statement) {
          out.add(makers[i]());
        } else {
          // The reference path: build everything first, then charge it all at once below.
          all.push_back(makers[i]());
        }
      }
      when = "once built: ";
      if (by_statement)
        out.close();
      else
        A::charge_statements(all);
      std::string text = "ok";
      for (bool pretty : {false, true}) {
        J::String_sink sink;
        std::unique_ptr<J::Writer> w =
            pretty ? std::make_unique<J::Writer>(sink, J::Pretty_options{}) : std::make_unique<J::Writer>(sink);
        by_statement ? out.write(*w) : A::write_statements(*w, all);
        // Both layouts are joined into the result, so the two paths must agree on compact and
        // pretty text alike.
        text += "\n" + sink.text;
      }
      return text;
    } catch (const orvanekit::common::Failure& f) {
      return when + f.message();
    } catch (const orvanekit::common::Stack_overflow&) {
      // A depth failure is reduced to a fixed text, since only its phase is compared.
      return when + "too deep";
    }
  };

  std::int64_t total = 0;
  {
    // A budget large enough for everything gives the reference total: the units of building every
    // statement plus charging the whole output.
    A::Node_budget budget(1 << 24, 99);
    std::vector<stmt> all;
    for (const auto& make : makers) all.push_back(make());
    A::charge_statements(all);
    total = budget.used();
  }
  // Depth -1 lets everything through, as the check below expects "ok"; 30 is less than the 40
  // BinOps of the deep statements, so at the full budget the charge runs too deep.
  for (long depth : {-1L, 30L}) {
    orvanekit::common::Scoped_depth_limit guard(depth);
    // Limits that stop the building of a statement, the charge of one
    // already built, the last one, or nothing.
    std::vector<std::int64_t> limits = {0, 1, total - 1, total, total + 1};
    // Adds about 97 limits spread evenly from 2 up to the total; with a total of 970 the step is 1
    // + 10 = 11.
    for (std::int64_t l = 2; l < total; l += 1 + total / 97) limits.push_back(l);
    for (std::int64_t l : limits) {
      SCOPED_TRACE("depth " + std::to_string(depth) + ", limit " + std::to_string(l));
      // The whole-tree outcome is the reference, and the statement output must give the same
      // string, phase and failure text included.
      const std::string expected = outcome(l, false);
      EXPECT_EQ(outcome(l, true), expected);
      if (l == total) {
        // rfind with position 0 checks only whether the outcome starts with the expected text.
        EXPECT_EQ(expected.rfind(depth < 0 ? "ok" : "once built: too deep", 0), 0u);
      }
    }
  }
}

TEST(AstJson, StatementReaderOnItsOwnForm) {
  // An Assign with a fractional float and no type comment reads back equal from its own J form.
  stmt s = A::Assign{A::assign_stmt{{name("x")}, float_c(0.5), std::nullopt}};
  auto r = A::stmt_of_yojson(A::stmt_to_yojson(s));
  ASSERT_TRUE(r.is_ok());
  EXPECT_TRUE(A::equal_stmt(r.value(), s));
}

// ---------------------------------------------------------------------------
// Reading: tolerances and refusals

template <class R>
std::string err_of(const R& r) {
  // Gives "<ok>" on success and the error text otherwise, so one table column holds both kinds of
  // expected outcome.
  return r.is_ok() ? std::string("<ok>") : r.error();
}

// One table row: the reader's name, the JSON input, and the expected outcome from err_of.
struct Refusal {
  const char* reader;
  const char* json;
  const char* error;
};

// The outcome of the reader named `reader` (the type's operation name).
std::string read_with(const std::string& reader, const J::t& j) {
// The list macro applies this to each type, comparing the name with the stringized N and calling
// N_of_yojson; a name that matches nothing records a test failure and returns an empty string,
// which no row expects.
#define ORVANEX_AST_READ_WITH(N, T) \
  if (reader == #N) return err_of(A::N##_of_yojson(j));
  ORVANEX_AST_TYPES(ORVANEX_AST_READ_WITH)
#undef ORVANEX_AST_READ_WITH
  ADD_FAILURE() << "no reader " << reader;
  return "";
}

// Errors name the type, or the type and field, under "Ast_types."; a missing field reports the
// last declared one, a repeated key keeps its last occurrence, an unknown key or wrong shape gives
// the bare type text, and an IfExp reads its third element first.
TEST(AstJson, ReaderOutcomes) {
  // clang-format off
  const Refusal cases[] = {
      // The last declared field is examined first.
      {"alias", R"({})", "Ast_types.alias.asname"},
      {"module_ast", R"({})", "Ast_types.module_ast.body"},
      {"alias", R"({"name": "os"})", "Ast_types.alias.asname"},
      {"alias", R"({"name": "os", "asname": null})", "<ok>"},
      {"alias", R"({"asname": null, "name": "os"})", "<ok>"},
      // A later occurrence of a key replaces an earlier failed one.
      {"alias", R"({"name": 1, "asname": null, "name": "os"})", "<ok>"},
      {"alias", R"({"name": "os", "asname": null, "name": 1})", "Ast_types.alias.name"},
      // An unknown key ends the reading with the type's text.
      {"alias", R"({"name": "os", "asname": null, "other": 1})", "Ast_types.alias"},
      {"alias", R"({"name": 1, "x": null})", "Ast_types.alias"},
      {"alias", R"({"Name": "os", "asname": null})", "Ast_types.alias"},
      {"alias", R"(["os"])", "Ast_types.alias"},
      {"alias", R"({"name": "os", "asname": 3})", "Ast_types.alias.asname"},
      // Variants.
      {"stmt", R"(["Pass"])", "<ok>"},
      {"stmt", R"(["Pass", null])", "Ast_types.stmt"},
      {"stmt", R"(["pass"])", "Ast_types.stmt"},
      {"stmt", R"([])", "Ast_types.stmt"},
      {"stmt", R"("Pass")", "Ast_types.stmt"},
      {"stmt", R"([1])", "Ast_types.stmt"},
      {"stmt", R"(["Import", {}])", "Ast_types.stmt.names"},
      {"stmt", R"(["Import", []])", "Ast_types.stmt"},
      {"stmt", R"(["ImportFrom", {"names": 5}])", "Ast_types.stmt.names"},
      {"stmt", R"(["ImportFrom", {"names": [{}]}])", "Ast_types.alias.asname"},
      {"stmt", R"(["Assert", {"msg": null}])", "Ast_types.stmt.test"},
      {"stmt", R"(["ExprStmt", {"value": ["Name", {"id": "x", "ctx": ["Load"]}], "v": 1}])", "Ast_types.stmt"},
      {"stmt", R"(["Assign", {}])", "Ast_types.assign_stmt.type_comment"},
      {"expr_context", R"(["Load"])", "<ok>"},
      {"expr_context", R"(["Load", null])", "Ast_types.expr_context"},
      {"expr_context", R"(["load"])", "Ast_types.expr_context"},
      {"operator", R"(["FloorDiv"])", "<ok>"},
      {"operator", R"(["Eq"])", "Ast_types.operator"},
      // Scalars of constant values.
      {"constant_value", R"(["Float", 1])", "<ok>"},
      {"constant_value", R"(["Float", 123456789012345678901234567890])", "<ok>"},
      {"constant_value", R"(["Int", 1.0])", "Ast_types.constant_value"},
      {"constant_value", R"(["Int", true])", "Ast_types.constant_value"},
      {"constant_value", R"(["Int", 123456789012345678901234567890])", "Ast_types.constant_value"},
      {"constant_value", R"(["Bool", 0])", "Ast_types.constant_value"},
      {"constant_value", R"(["String", null])", "Ast_types.constant_value"},
      {"constant_value", R"(["Unit", null])", "Ast_types.constant_value"},
      {"comprehension", R"({"target": ["Name", {"id": "x", "ctx": ["Load"]}], "iter": ["Name", {"id": "x", "ctx": ["Load"]}],
                           "ifs": [], "is_async": 1.0})", "Ast_types.comprehension.is_async"},
      {"ann_assign_stmt", R"({"target": ["Name", {"id": "x", "ctx": ["Load"]}], "annotation": ["Name", {"id": "x", "ctx": ["Load"]}],
                             "value": null, "simple": false})", "Ast_types.ann_assign_stmt.simple"},
      // IfExp: exactly three, read third first.
      {"expr", R"(["IfExp", [["Name", {"id": "a", "ctx": ["Load"]}], ["Name", {"id": "b", "ctx": ["Load"]}]]])", "Ast_types.expr"},
      {"expr", R"(["IfExp", [["Name", {"id": "a"}], ["Name", {"id": "b", "ctx": ["Load"]}], ["Name", {"ctx": ["Load"]}]]])",
       "Ast_types.name_expr.id"},
      {"expr", R"(["IfExp", {}])", "Ast_types.expr"},
      {"expr", R"(["Set", {}])", "Ast_types.expr"},
      {"expr", R"(["Set", [5]])", "Ast_types.expr"},
      {"expr", R"(["Name", {"id": "x", "ctx": ["Load"]}, 1])", "Ast_types.expr"},
      {"expr", R"(["Compare", {"left": ["Name", {"id": "x", "ctx": ["Load"]}], "ops": [], "comparators": [], "x": 1}])",
       "Ast_types.expr"},
      {"expr", R"(["Compare", {"left": ["Name", {"id": "x", "ctx": ["Load"]}], "ops": [["Is"]]}])", "Ast_types.expr.comparators"},
      {"expr", R"(["Compare", {"left": ["Name", {"id": "x", "ctx": ["Load"]}], "ops": "Eq", "comparators": []}])", "Ast_types.expr.ops"},
      {"expr", R"(["Compare", {"left": ["Name", {"id": "x", "ctx": ["Load"]}], "ops": [["Add"]], "comparators": []}])", "Ast_types.cmpop"},
      {"expr", R"(["BinOp", {"left": ["Name", {"id": "x", "ctx": ["Load"]}], "op": ["Eq"], "right": ["Name", {"id": "x", "ctx": ["Load"]}]}])",
       "Ast_types.operator"},
      // A member of a node type fails with the node reader's text.
      {"call_expr", R"({"func": ["Name", {"id": "f", "ctx": ["Load"]}], "args": [5], "keywords": []})", "Ast_types.expr"},
      {"call_expr", R"({"func": ["Name", {"id": "f", "ctx": ["Load"]}], "args": 5, "keywords": []})", "Ast_types.call_expr.args"},
      {"call_expr", R"({"func": 5, "args": [], "keywords": []})", "Ast_types.expr"},
      {"call_expr", R"({"args": [], "keywords": []})", "Ast_types.call_expr.func"},
      {"keyword", R"({"arg": 1, "value": ["Name", {"id": "f", "ctx": ["Load"]}]})", "Ast_types.keyword.arg"},
      {"type_param", R"(["ParamSepc", {"name": "P", "default_value": null}])", "<ok>"},
      {"type_param", R"(["TypeVarTuple", {"name": 1, "default_value": null}])", "Ast_types.type_param.name"},
      {"type_param", R"(["ParamSpec", {"name": "P", "default_value": null}])", "Ast_types.type_param"},
      {"type_param", R"(["TypeVar", {"name": "T"}])", "Ast_types.type_var.default_value"},
      {"arguments", R"({"posonlyargs": [], "args": [], "vararg": null, "kwonlyargs": [], "kw_defaults": [null, 1],
                       "kwarg": null, "defaults": []})", "Ast_types.expr"},
      {"arguments", R"({"posonlyargs": [], "args": [], "vararg": 3, "kwonlyargs": [], "kw_defaults": [],
                       "kwarg": null, "defaults": []})", "Ast_types.arg"},
      {"ast", R"(["Alias", {"name": "os", "asname": null}])", "<ok>"},
      {"ast", R"(["Alias", {"name": "os"}])", "Ast_types.alias.asname"},
      {"ast", R"(["Stmt", ["Pass"]])", "Ast_types.ast"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Each input is parsed from text here, so a table row cannot hold a J value that text cannot
    // express.
    EXPECT_EQ(read_with(c.reader, J::from_string(c.json)), c.error);
  }
}

TEST(AstJson, ReadValuesAreTheOnesWritten) {
  auto f = A::constant_value_of_yojson(J::from_string(R"(["Float", 1])"));
  ASSERT_TRUE(f.is_ok());
  // An integer in a Float payload is accepted and read as the double 1.0.
  EXPECT_EQ(std::get<A::Float>(f.value()).v, 1.0);
  auto big = A::constant_value_of_yojson(J::from_string(R"(["Float", -123456789012345678901234567890])"));
  ASSERT_TRUE(big.is_ok());
  // The 30-digit integer becomes the nearest double, the same one that the literal in the
  // expectation denotes.
  EXPECT_EQ(std::get<A::Float>(big.value()).v, -123456789012345678901234567890.0);

  J::t bytes = J::from_string(R"(["Bytes", "abc"])");
  auto b = A::constant_value_of_yojson(bytes);
  ASSERT_TRUE(b.is_ok());
  const std::string& got = std::get<A::Bytes>(b.value()).v;
  EXPECT_EQ(got, "abc");
  // The read Bytes own their own buffer: the data pointer differs from that of the J string they
  // came from.
  EXPECT_NE(got.data(), bytes.get_list()[1].get_string().data());

  auto d = A::dict_expr_of_yojson(J::from_string(
      R"({"keys": [null, ["Name", {"id": "k", "ctx": ["Load"]}]], "values": [["Name", {"id": "a", "ctx": ["Load"]}],
          ["Name", {"id": "b", "ctx": ["Load"]}]]})"));
  ASSERT_TRUE(d.is_ok());
  ASSERT_EQ(d.value().keys.size(), 2u);
  // A null key is read back as an absent option in its slot, and the next key keeps its position.
  EXPECT_FALSE(d.value().keys[0].has_value());
  EXPECT_TRUE(A::equal_expr(*d.value().keys[1], name("k")));

  // IfExp keeps the array order although it reads the last element first.
  auto ife = A::expr_of_yojson(A::expr_to_yojson(A::IfExp{name("a"), name("b"), name("c")}));
  ASSERT_TRUE(ife.is_ok());
  const auto* i = ife.value().get_if<A::IfExp>();
  ASSERT_NE(i, nullptr);
  // The first and third elements land in the first and third fields, whatever order the reader
  // visits them in.
  EXPECT_EQ(i->v0.get_if<A::Name>()->v.id, "a");
  EXPECT_EQ(i->v2.get_if<A::Name>()->v.id, "c");

  // NaN and infinities survive the text.
  auto nan = A::constant_value_of_yojson(J::from_string(J::compact_string(
      A::constant_value_to_yojson(A::Float{std::numeric_limits<double>::quiet_NaN()}))));
  ASSERT_TRUE(nan.is_ok());
  // The text written for a NaN reads back as a NaN, so that value survives compact text both ways.
  EXPECT_TRUE(std::isnan(std::get<A::Float>(nan.value()).v));
}

// Odd forms at every level, each with its exact outcome.
TEST(AstJson, ReaderOutcomesOfOddForms) {
  // Reusable fragments: a valid Name expression and an empty argument record, spliced into the
  // inputs below.
  const std::string x = R"(["Name", {"id": "x", "ctx": ["Load"]}])";
  const std::string no_args = R"({"posonlyargs": [], "args": [], "vararg": null, "kwonlyargs": [], "kw_defaults": [],
                                  "kwarg": null, "defaults": []})";
  // The JSON is a std::string here because many inputs are built by concatenating the fragments
  // above.
  struct Case {
    const char* reader;
    std::string json;
    const char* outcome;
  };
  // clang-format off
  const Case cases[] = {
      // Members that are records refuse with their own texts when present,
      // with the field's text when missing.
      {"lambda_expr", R"({"args": )" + no_args + R"(, "body": )" + x + "}", "<ok>"},
      {"lambda_expr", R"({"body": )" + x + "}", "Ast_types.lambda_expr.args"},
      {"lambda_expr", R"({"args": 1, "body": )" + x + "}", "Ast_types.arguments"},
      {"lambda_expr", R"({"args": {"args": []}, "body": )" + x + "}", "Ast_types.arguments.defaults"},
      {"expr", R"(["Lambda", {"args": )" + no_args + R"(, "body": null}])", "Ast_types.expr"},
      {"expr", R"(["Lambda", {"args": )" + no_args + "}]", "Ast_types.lambda_expr.body"},
      {"arguments", R"({"posonlyargs": [], "args": [], "vararg": {"arg": "a", "annotation": null}, "kwonlyargs": [],
                       "kw_defaults": [], "kwarg": null, "defaults": []})", "Ast_types.arg.type_comment"},
      {"arguments", R"({"posonlyargs": [{"arg": 1, "annotation": null, "type_comment": null}], "args": [], "vararg": null,
                       "kwonlyargs": [], "kw_defaults": [], "kwarg": null, "defaults": []})", "Ast_types.arg.arg"},
      // The last declared failure is reported, whatever the member order.
      {"arguments", R"({"defaults": 1, "posonlyargs": 2})", "Ast_types.arguments.defaults"},
      {"arguments", R"({"posonlyargs": 2})", "Ast_types.arguments.defaults"},
      {"tuple_expr", R"({"elts": [], "ctx": ["Load"]})", "Ast_types.tuple_expr.dims"},
      {"tuple_expr", R"({"dims": [], "elts": [], "ctx": ["Lod"]})", "Ast_types.expr_context"},
      {"attribute_expr", R"({"value": )" + x + R"(, "attr": 1, "ctx": ["Load"]})", "Ast_types.attribute_expr.attr"},
      {"subscript_expr", R"({"value": )" + x + R"(, "slice": )" + x + R"(, "ctx": "Load"})", "Ast_types.expr_context"},
      {"name_expr", R"({"id": "x", "ctx": ["Load"], "ctx": ["Store"]})", "<ok>"},
      {"name_expr", R"({"id": "x", "ctx": ["Load"], "ctx": null})", "Ast_types.expr_context"},
      // A later occurrence of a key replaces an earlier failed one; an unknown
      // key after a failed member still gives the type's text.
      {"call_expr", R"({"func": 5, "args": [], "keywords": [], "func": )" + x + "}", "<ok>"},
      {"call_expr", R"({"func": 5, "zzz": 1})", "Ast_types.call_expr"},
      {"call_expr", R"({"func": )" + x + R"(, "args": [], "keywords": [{"arg": null, "value": )" + x + R"(, "v": 1}]})",
       "Ast_types.keyword"},
      {"call_expr", R"({"func": )" + x + R"(, "args": [], "keywords": [{"arg": "k"}]})", "Ast_types.keyword.value"},
      // Lists of optional expressions.
      {"dict_expr", R"({"keys": [null, )" + x + R"(], "values": [)" + x + ", " + x + "]}", "<ok>"},
      {"dict_expr", R"({"keys": [null, 1], "values": []})", "Ast_types.expr"},
      {"dict_expr", R"({"keys": [], "values": [null]})", "Ast_types.expr"},
      {"dict_expr", R"({"keys": "k", "values": []})", "Ast_types.dict_expr.keys"},
      {"dict_expr", R"({"keys": [], "values": {}})", "Ast_types.dict_expr.values"},
      // Scalars of constants, in a record and as a payload.
      {"constant", R"({"value": ["Int", 1], "kind": null, "kind": 3})", "Ast_types.constant.kind"},
      {"constant", R"({"value": ["Bytes", 1], "kind": null})", "Ast_types.constant_value"},
      {"constant", R"({"value": ["Float", "1.0"], "kind": null})", "Ast_types.constant_value"},
      {"constant", R"({"value": ["Float", true], "kind": null})", "Ast_types.constant_value"},
      {"constant", R"({"value": ["Float", -5], "kind": "u"})", "<ok>"},
      {"constant", R"({"value": ["Unit"], "kind": null})", "<ok>"},
      {"constant", R"({"value": "Unit", "kind": null})", "Ast_types.constant_value"},
      {"comprehension", R"({"target": )" + x + R"(, "iter": )" + x + R"(, "ifs": [],
                           "is_async": 123456789012345678901234567890})", "Ast_types.comprehension.is_async"},
      {"comprehension", R"({"target": )" + x + R"(, "iter": )" + x + R"(, "ifs": [], "is_async": true})",
       "Ast_types.comprehension.is_async"},
      // Enumerations in every position.
      {"bool_op", R"(["And"])", "<ok>"},
      {"bool_op", R"(["And", 1])", "Ast_types.bool_op"},
      {"unary_op", R"("Not")", "Ast_types.unary_op"},
      {"cmpop", R"([["Eq"]])", "Ast_types.cmpop"},
      {"expr", R"(["BoolOp", ["Xor"]])", "Ast_types.bool_op"},
      {"expr", R"(["UnaryOp", []])", "Ast_types.unary_op"},
      {"bin_op", R"({"left": )" + x + R"(, "op": ["Add"], "right": )" + x + "}", "<ok>"},
      {"bin_op", R"({"left": )" + x + R"(, "op": ["Add"]})", "Ast_types.bin_op.right"},
      // IfExp: the second element fails first when the third is good.
      {"expr", R"(["IfExp", [["Name", {"id": 1, "ctx": ["Load"]}], ["Name", {"id": "b", "ctx": 1}], )" + x + "]]",
       "Ast_types.expr_context"},
      {"expr", R"(["IfExp", [)" + x + ", " + x + ", " + x + ", " + x + "]]", "Ast_types.expr"},
      // Variants of the group.
      {"ast", R"(["Keyword", {"arg": null, "value": )" + x + "}]", "<ok>"},
      {"ast", R"(["Expr"])", "Ast_types.ast"},
      {"ast", R"(["Expr", )" + x + ", " + x + "]", "Ast_types.ast"},
      {"ast", R"(["Module", {"body": [["Pass"], ["Pass", 1]]}])", "Ast_types.stmt"},
      {"ast", R"(["TypeParam", ["TypeVar", {"name": "T", "bound": null, "default_value": 1}]])", "Ast_types.expr"},
      {"ast", R"(["Arg", {"arg": "a", "annotation": 1, "type_comment": null}])", "Ast_types.expr"},
      {"stmt", R"(["Assert", {"test": )" + x + R"(, "msg": 5}])", "Ast_types.expr"},
      {"stmt", R"(["ExprStmt", []])", "Ast_types.stmt"},
      {"stmt", R"(["Pass", {}])", "Ast_types.stmt"},
      {"stmt", R"(["ImportFrom", {"names": [{"name": "os", "asname": false}]}])", "Ast_types.alias.asname"},
      {"stmt", R"(["ClassDef", {"name": "C", "bases": [], "keywords": [], "body": [], "decorator_list": [1]}])",
       "Ast_types.expr"},
      {"stmt", R"(["ClassDef", {"name": "C", "bases": [], "keywords": [], "body": {}, "decorator_list": []}])",
       "Ast_types.class_def_stmt.body"},
      {"function_def_stmt", R"({"name": "f", "args": )" + no_args + R"(, "body": [], "decorator_list": [],
                               "returns": null, "type_comment": null})", "Ast_types.function_def_stmt.type_params"},
      {"function_def_stmt", R"({"name": "f", "args": )" + no_args + R"(, "body": [], "decorator_list": [],
                               "returns": null, "type_comment": null, "type_params": [["ParamSepc", {"name": "P"}]]})",
       "Ast_types.type_param.default_value"},
      {"type_var", R"({"name": "T", "bound": null, "default_value": null})", "<ok>"},
      {"type_var", R"(["TypeVar", {"name": "T", "bound": null, "default_value": null}])", "Ast_types.type_var"},
      {"assign_stmt", R"({"targets": [], "value": )" + x + R"(, "type_comment": 1})", "Ast_types.assign_stmt.type_comment"},
      {"list_comp", R"({"elt": )" + x + R"(, "generators": [{}]})", "Ast_types.comprehension.is_async"},
      {"list_expr", R"({"elts": [], "ctx": ["Load"], "dims": []})", "Ast_types.list_expr"},
      {"module_ast", R"({"body": [["Pass"]]})", "<ok>"},
      {"module_ast", R"([["Pass"]])", "Ast_types.module_ast"},
      {"class_def_stmt", R"({"name": "C", "bases": [], "keywords": [], "body": [], "decorator_list": []})", "<ok>"},
      {"expr_context", R"(["Store"])", "<ok>"},
      {"operator", R"(["Add", "Sub"])", "Ast_types.operator"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The reader's name is appended to the failure message, since several rows share the same JSON
    // text.
    EXPECT_EQ(read_with(c.reader, J::from_string(c.json)), c.outcome) << c.reader;
  }
}

// The program's own output documents: each statement reads back into a tree
// that writes the same text.
TEST(AstJson, ExampleOutputsReadBack) {
  // Outputs in both layouts: each document must be a non-empty list of statements, and the pretty
  // ones are compared in compact form, so only their content counts.
  for (const char* name : {"model.out.json", "decl.out.json", "fun_decomp.out.json", "fun_decomp.as_dict.out.json",
                           "model.pretty.json", "decl.pretty.json", "fun_decomp.pretty.json"}) {
    SCOPED_TRACE(name);
    // source_file loads the fixture from the source tree, so the test does not depend on the
    // working directory.
    J::t doc = J::from_string(orvanex_test::source_file(std::string("tests/fixtures/examples/") + name));
    ASSERT_TRUE(doc.is_list());
    ASSERT_FALSE(doc.get_list().empty());
    J::array again;
    for (const J::t& s : doc.get_list()) {
      auto r = A::stmt_of_yojson(s);
      ASSERT_TRUE(r.is_ok()) << r.error();
      again.push_back(A::stmt_to_yojson(r.value()));
    }
    // The statements read and rewritten one by one must rebuild the whole document's compact text
    // exactly.
    EXPECT_EQ(J::compact_string(J::list(std::move(again))), J::compact_string(doc));
  }
}

// Reading builds each node once, charged as any construction: the units of
// the tree that it reads, whatever it later writes.
TEST(AstJson, ReadingChargesEachNodeOnce) {
  for (const A::ast& a : every_constructor()) {
    J::t j = A::ast_to_yojson(a);
    SCOPED_TRACE(J::compact_string(j));
    std::int64_t read_units = 0;
    std::optional<A::ast> back;
    {
      A::Node_budget budget(1 << 20, 1);
      // Only the reading happens while this budget is in scope, so used() counts just the nodes it
      // built.
      auto r = A::ast_of_yojson(j);
      ASSERT_TRUE(r.is_ok());
      read_units = budget.used();
      // The value read is copied out so it outlives the block and its budget.
      back = r.value();
    }
    A::Node_budget budget(1 << 20, 1);
    (void)A::ast_to_yojson(*back);
    EXPECT_EQ(budget.used(), read_units);
  }
  // Past the budget, reading fails with the budget's failure.
  J::t wide = A::expr_to_yojson(A::list_of_exprs(std::vector<expr>(50, name("x"))));
  A::Node_budget small(10, 77);
  try {
    (void)A::expr_of_yojson(wide);
    ADD_FAILURE() << "no failure";
  } catch (const orvanekit::common::Failure& e) {
    // The message quotes both of the budget's numbers: the node limit 10 and the 77 bytes of
    // input.
    EXPECT_EQ(e.message(), "Output too large: more than 10 syntax-tree nodes for 77 bytes of input");
  }
}

// One level of depth per node of a handle, as the other walks: `k` calls
// nested around a name read under a depth limit of k + 1 and not under k.
TEST(AstJson, ReadingTakesOneDepthLevelPerNode) {
  expr e = name("x");
  // Twenty Calls around a name make 21 nested nodes, so reading needs a depth of 21.
  for (int i = 0; i < 20; ++i) e = A::Call{A::call_expr{name("f"), {e}, {}}};
  stmt s = A::Pass{};
  // Twenty FunctionDefs around a Pass also nest 21 statements deep through their bodies.
  for (int i = 0; i < 20; ++i)
    s = A::FunctionDef{A::function_def_stmt{"f", A::empty_arguments(), {s}, {}, std::nullopt, std::nullopt, {}}};
  J::t je = A::expr_to_yojson(e);
  J::t js = A::stmt_to_yojson(s);
  namespace C = orvanekit::common;
  {
    C::Scoped_depth_limit limit(21);
    EXPECT_TRUE(A::expr_of_yojson(je).is_ok());
    EXPECT_TRUE(A::stmt_of_yojson(js).is_ok());
  }
  // One level short: both readers throw Stack_overflow instead of returning an error result.
  C::Scoped_depth_limit limit(20);
  EXPECT_THROW((void)A::expr_of_yojson(je), C::Stack_overflow);
  EXPECT_THROW((void)A::stmt_of_yojson(js), C::Stack_overflow);
}

}  // namespace
