// Very deep trees: dropping them is safe, and every recursive walk ends in a
// clean Stack_overflow instead of a crash.
#include <gtest/gtest.h>

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "tests/codegen/lib/ast_test_util.hpp"

namespace {

using namespace ast_test;
using A::expr;
using A::stmt;
namespace C = orvanekit::common;

// cons(1, cons(2, ... nil)) as nested dataclass calls, `depth` levels deep.
expr nested_calls(int depth) {
  expr e = A::mk_dataclass_value("Nil", {}, {});
  for (int i = 0; i < depth; ++i) e = A::mk_dataclass_value("Cons", {int_c(i), e}, {});
  return e;
}

TEST(AstDeep, DroppingAMillionLevelsIsIterative) {
  {
    expr e = nested_calls(1000000);
    EXPECT_EQ(e.index(), 12u);  // Call
  }  // destroyed here, on the ordinary stack
  {
    // Statements nest through bodies.
    stmt s = A::Pass{};
    for (int i = 0; i < 300000; ++i)
      s = A::FunctionDef{A::function_def_stmt{"f", A::empty_arguments(), {s}, {}, std::nullopt, std::nullopt, {}}};
  }
  {
    // Nodes reached through options and lists inside records.
    expr e = name("x");
    for (int i = 0; i < 300000; ++i) {
      A::arguments a = A::empty_arguments();
      a.kw_defaults.push_back(e);
      e = A::Lambda{A::lambda_expr{a, e}};
    }
  }
  SUCCEED();
}

TEST(AstDeep, SharedNodesOutliveTheirParents) {
  expr leaf = name("leaf");
  { expr parent = A::list_of_exprs({leaf, leaf}); }
  EXPECT_EQ(json_of(leaf), R"(["Name",{"id":"leaf","ctx":["Load"]}])");
}

TEST(AstDeep, WalksStopAtTheDepthLimit) {
  expr deep = nested_calls(300);
  stmt deep_stmt = A::ExprStmt{deep};
  J::t deep_json = A::expr_to_yojson(nested_calls(300));
  C::Scoped_depth_limit limit(100);
  EXPECT_THROW(A::expr_to_yojson(deep), C::Stack_overflow);
  EXPECT_THROW(A::stmt_to_yojson(deep_stmt), C::Stack_overflow);
  EXPECT_THROW(A::equal_expr(deep, deep), C::Stack_overflow);
  EXPECT_THROW(A::show_expr(deep), C::Stack_overflow);
  EXPECT_THROW(A::expr_of_yojson(deep_json), C::Stack_overflow);
  EXPECT_THROW(A::charge_statements({deep_stmt}), C::Stack_overflow);
  J::String_sink sink;
  J::Writer w(sink);
  EXPECT_THROW(A::write_statements(w, {deep_stmt}), C::Stack_overflow);
  // Shallow values still work under the limit, and the limit is balanced
  // after the failures.
  EXPECT_TRUE(A::equal_expr(nested_calls(10), nested_calls(10)));
}

TEST(AstDeep, DeepTreesConvertOnALargeStack) {
  expr deep = nested_calls(100000);
  std::string text;
  C::run_with_large_stack([&] {
    J::t j = A::expr_to_yojson(deep);
    auto back = A::expr_of_yojson(j);
    ASSERT_TRUE(back.is_ok());
    EXPECT_TRUE(A::equal_expr(back.value(), deep));
    text = J::compact_string(j);
    // Written straight from the tree.
    J::String_sink compact;
    J::Writer wc(compact);
    A::write_statements(wc, {A::ExprStmt{deep}});
    EXPECT_EQ(compact.text, R"([["ExprStmt",{"value":)" + text + "}]]");
  });
  // The pretty form of a deep tree starts no line past column 68.
  J::String_sink pretty;
  J::Writer wp(pretty, J::Pretty_options{});
  A::write_statements(wp, {A::ExprStmt{nested_calls(1000)}});
  EXPECT_EQ(pretty.text.find("\n" + std::string(69, ' ')), std::string::npos);
  EXPECT_NE(pretty.text.find("\n" + std::string(68, ' ') + "["), std::string::npos);
  EXPECT_EQ(text.rfind(R"(["Call",{"func":["Name",{"id":"Cons","ctx":["Load"]}],"args":[["Constant",{"value":["Int",99999])", 0), 0u);
}

}  // namespace
