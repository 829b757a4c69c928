// The printed dump of syntax-tree nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/codegen/lib/ast_test_util.hpp"

namespace {

using namespace ast_test;
using A::expr;

// Pins the exact text of values short enough to fit on one line. Constructors carry the module
// prefix, and one that takes an argument is wrapped in parentheses. A constructor with no
// argument, such as Pass, Load or Del, prints bare. A record prefixes only its first field, as in
// id here but not ctx. An absent option prints as None.
TEST(AstPrint, OneLineValues) {
  EXPECT_EQ(A::show_expr(name("x")), R"((Ast_types.Name { Ast_types.id = "x"; ctx = Ast_types.Load }))");
  EXPECT_EQ(A::show_expr(int_c(1)),
            "(Ast_types.Constant { Ast_types.value = (Ast_types.Int 1); kind = None })");
  EXPECT_EQ(A::show_expr(A::BoolOp{A::bool_op::And}), "(Ast_types.BoolOp Ast_types.And)");
  EXPECT_EQ(A::show_stmt(A::Pass{}), "Ast_types.Pass");
  EXPECT_EQ(A::show_module_ast(A::module_ast{}), "{ Ast_types.body = [] }");
  EXPECT_EQ(A::show_expr(A::Constant{A::constant{A::Unit{}, std::nullopt}}),
            "(Ast_types.Constant { Ast_types.value = Ast_types.Unit; kind = None })");
  EXPECT_EQ(A::show_expr(int_c(-5)),
            "(Ast_types.Constant { Ast_types.value = (Ast_types.Int -5); kind = None })");
  // Unlike the other records, this one expects no space inside its braces and no prefix on its
  // first field, so its printer has to be kept apart from the common record layout.
  EXPECT_EQ(A::show_type_param(A::ParamSepc{"T", std::nullopt}),
            R"(Ast_types.ParamSepc {name = "T"; default_value = None})");
  // A present optional field prints as (Some ...), parenthesized like any other constructor with
  // an argument.
  EXPECT_EQ(A::show_alias(A::alias{"os", "o"}), R"({ Ast_types.name = "os"; asname = (Some "o") })");
  EXPECT_EQ(A::show_expr_context(A::expr_context::Del), "Ast_types.Del");
  EXPECT_EQ(A::show_operator(A::operator_::FloorDiv), "Ast_types.FloorDiv");
  EXPECT_EQ(A::show_cmpop(A::cmpop::NotIn), "Ast_types.NotIn");
  EXPECT_EQ(A::show_constant_value(A::Bool{true}), "(Ast_types.Bool true)");
  EXPECT_EQ(A::show_constant_value(A::Bytes{"b"}), R"((Ast_types.Bytes "b"))");
  EXPECT_EQ(A::show_expr(A::Set{{}}), "(Ast_types.Set [])");
  // The three names together run past the margin, so the tuple breaks with one element per line.
  // The elements sit three columns in from the constructor's parenthesis, plus one for the tuple's
  // own parenthesis.
  EXPECT_EQ(A::show_expr(A::IfExp{name("c"), name("a"), name("b")}),
            "(Ast_types.IfExp\n"
            "   ((Ast_types.Name { Ast_types.id = \"c\"; ctx = Ast_types.Load }),\n"
            "    (Ast_types.Name { Ast_types.id = \"a\"; ctx = Ast_types.Load }),\n"
            "    (Ast_types.Name { Ast_types.id = \"b\"; ctx = Ast_types.Load })))");
}

TEST(AstPrint, WrappedExamples) {
  expr call = A::Call{A::call_expr{name("f"), {int_c(1)}, {}}};
  // The record breaks after each "=", and its value goes on the next line at the field's
  // indentation. The list's closing bracket lands on a line of its own, under its first element.
  EXPECT_EQ(A::show_expr(call),
            "(Ast_types.Call\n"
            "   { Ast_types.func =\n"
            "     (Ast_types.Name { Ast_types.id = \"f\"; ctx = Ast_types.Load });\n"
            "     args =\n"
            "     [(Ast_types.Constant\n"
            "         { Ast_types.value = (Ast_types.Int 1); kind = None })\n"
            "       ];\n"
            "     keywords = [] })");

  // Compare is pinned in a different layout from Call: no outer parentheses, the brace right after
  // the name, and unprefixed field names.
  expr cmp = A::Compare{name("x"), {A::cmpop::Eq}, {int_c(1)}};
  EXPECT_EQ(A::show_expr(cmp),
            "Ast_types.Compare {\n"
            "  left = (Ast_types.Name { Ast_types.id = \"x\"; ctx = Ast_types.Load });\n"
            "  ops = [Ast_types.Eq];\n"
            "  comparators =\n"
            "  [(Ast_types.Constant { Ast_types.value = (Ast_types.Int 1); kind = None })]}");

  // The last argument is the plain integer flag, printed as "simple = 1".
  A::stmt ann = A::AnnAssign{A::ann_assign_stmt{name("x"), name("int"), int_c(1), 1}};
  EXPECT_EQ(A::show_stmt(ann),
            "(Ast_types.AnnAssign\n"
            "   { Ast_types.target =\n"
            "     (Ast_types.Name { Ast_types.id = \"x\"; ctx = Ast_types.Load });\n"
            "     annotation =\n"
            "     (Ast_types.Name { Ast_types.id = \"int\"; ctx = Ast_types.Load });\n"
            "     value =\n"
            "     (Some (Ast_types.Constant\n"
            "              { Ast_types.value = (Ast_types.Int 1); kind = None }));\n"
            "     simple = 1 })");

  // The quote and the newline are backslash-escaped. Bytes above 127 print as three-digit decimal
  // escapes: \xc3 becomes \195 and \xa9 becomes \169. The escaped constant no longer fits after
  // the constructor name, so it moves to a second line.
  EXPECT_EQ(A::show_expr(str_c("a\"b\n\xc3\xa9")),
            "(Ast_types.Constant\n"
            "   { Ast_types.value = (Ast_types.String \"a\\\"b\\n\\195\\169\"); kind = None })");

  // A record fills each line with fields and continues two columns in. end_col_offset starts the
  // second line because it would pass the margin.
  EXPECT_EQ(A::show_location(A::location{1, 0, std::nullopt, 12}),
            "{ Ast_types.lineno = 1; col_offset = 0; end_lineno = None;\n"
            "  end_col_offset = (Some 12) }");
}

// Each double is paired with its expected text. Integral values keep a trailing dot and -0.0 keeps
// its sign. 0.1 + 0.2 prints as 0.3 and 1/3 as twelve 3s, so at most 12 significant digits are
// shown. Exponents have at least two digits, and nan and both infinities have named forms.
TEST(AstPrint, Floats) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {1.0, "1."},      {100.0, "100."},          {0.1, "0.1"},   {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333"}, {1e20, "1e+20"}, {1e-7, "1e-07"}, {-0.0, "-0."},
      {std::nan(""), "nan"}, {inf, "infinity"},  {-inf, "neg_infinity"},
  };
  // Only the text inside "(Ast_types.Float ...)" differs between cases, so the wrapper is built
  // once here.
  for (const auto& c : cases) {
    EXPECT_EQ(A::show_constant_value(A::Float{c.x}), std::string("(Ast_types.Float ") + c.text + ")");
  }
}

TEST(AstPrint, MarginEdges) {
  // 78 columns on one line: a record whose closing brace would land in the
  // last column breaks before it; a Name whose last character is written after
  // both its boxes have closed stays on one line.
  EXPECT_EQ(A::show_name_expr(A::name_expr{"abcdefghijklmnopqrstuvwxyz012345678", A::expr_context::Load}),
            "{ Ast_types.id = \"abcdefghijklmnopqrstuvwxyz012345678\"; ctx = Ast_types.Load\n"
            "  }");
  // This text is exactly 78 characters including its final parenthesis: 16 + 17 + 20 + 22 + 3.
  EXPECT_EQ(A::show_expr(name("abcdefghijklmnopqr")),
            "(Ast_types.Name { Ast_types.id = \"abcdefghijklmnopqr\"; ctx = Ast_types.Load })");

  // A long text is never split.
  std::string id(100, 'i');
  // The 102-character quoted id cannot fit at any indentation. The record breaks after "=" and the
  // id goes whole onto its own line, even though it overruns the margin.
  std::string shown = A::show_name_expr(A::name_expr{id, A::expr_context::Load});
  EXPECT_EQ(shown, "{ Ast_types.id =\n  \"" + id + "\";\n  ctx = Ast_types.Load }");
  // The dump must not end with a newline.
  EXPECT_NE(shown.back(), '\n');
}

TEST(AstPrint, DeepNestingStopsIndentingAtTheLimit) {
  expr e = int_c(7);
  // Each pass wraps the previous expression in a one-element list, so the constant ends up 100
  // lists deep.
  for (int i = 0; i < 100; ++i) e = A::list_of_exprs({e});
  std::string text = A::show_expr(e);
  std::size_t deepest = 0;
  std::size_t start = 0;
  // Measures the leading spaces of every line. The first line is skipped because it always starts
  // at column 0. A line of only spaces gives npos and is skipped as well.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    std::size_t indent = line.find_first_not_of(' ');
    if (indent != std::string_view::npos && start != 0) deepest = std::max(deepest, indent);
    start = end + 1;
  }
  // Indentation stops growing at 68 columns however deep the nesting goes.
  EXPECT_EQ(deepest, 68u);
}

TEST(AstPrint, SharedSubtreesPrintLikeCopies) {
  expr x = name("x");
  // One expression object used twice must print the same as two separately built equal names.
  EXPECT_EQ(A::show_expr(A::tuple_of_exprs({x, x})), A::show_expr(A::tuple_of_exprs({name("x"), name("x")})));
}

TEST(AstPrint, PrintersEmbedInOtherText) {
  A::formatter f;
  f.string("before ");
  // pp_* printers append to a formatter the caller owns, after text already written to it.
  // take_contents returns everything accumulated.
  A::pp_constant_value(f, A::Int{3});
  f.string(" after");
  EXPECT_EQ(f.take_contents(), "before (Ast_types.Int 3) after");
}

}  // namespace
