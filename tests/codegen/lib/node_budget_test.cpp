// The node budget of a conversion, and the bounded text of types in failure
// messages: both stop the expansion of shared parts of an artifact.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codegen/lib/ast_types.hpp"
#include "codegen/lib/node_budget.hpp"
#include "codegen/lib/parse_common.hpp"
#include "codegen/lib/parse_term.hpp"
#include "kit/common/exn.hpp"
#include "tests/codegen/lib/parse_test_util.hpp"
#include "tests/support/support.hpp"

namespace {

namespace Ast_types = orvanex::codegen::Ast_types;
namespace PC = orvanex::codegen::Parse_common;
namespace Parse_term = orvanex::codegen::Parse_term;
using conv_test::Mk;

Ast_types::expr leaf() { return Ast_types::Name{Ast_types::name_expr{"x", Ast_types::expr_context::Load}}; }

std::string failure_text(const std::function<void()>& f) {
  return orvanex_test::failure_text<orvanekit::common::Failure>(f, "");
}

TEST(NodeBudget, CountsNodesAndJsonUntilTheLimit) {
  Ast_types::Node_budget budget(5, 1234);
  Ast_types::expr a = leaf();
  Ast_types::expr b = Ast_types::Tuple{Ast_types::tuple_expr{{a, a}, Ast_types::expr_context::Load, {}}};
  EXPECT_EQ(budget.used(), 2);
  // Turning the tree into JSON counts each node it writes: the shared leaf twice.
  (void)Ast_types::expr_to_yojson(b);
  EXPECT_EQ(budget.used(), 5);
  EXPECT_EQ(failure_text([] { (void)leaf(); }),
            "Output too large: more than 5 syntax-tree nodes for 1234 bytes of input");
  // Once reported, the budget no longer gets in the way of unwinding.
  EXPECT_EQ(failure_text([] { (void)leaf(); }), "");
}

TEST(NodeBudget, TextCountsOneUnitPer32Bytes) {
  Ast_types::Node_budget budget(1000, 1);
  Ast_types::expr s = Ast_types::Constant{Ast_types::constant{Ast_types::String{std::string(3200, 'a')}, std::nullopt}};
  EXPECT_EQ(budget.used(), 101);
  Ast_types::expr n = Ast_types::Name{Ast_types::name_expr{std::string(64, 'n'), Ast_types::expr_context::Load}};
  EXPECT_EQ(budget.used(), 104);
  (void)Ast_types::expr_to_yojson(s);
  EXPECT_EQ(budget.used(), 205);
}

TEST(NodeBudget, ScopesNestAndNothingIsCountedOutsideThem) {
  for (int i = 0; i < 10; ++i) (void)leaf();
  Ast_types::Node_budget outer(100, 1);
  {
    Ast_types::Node_budget inner(1, 1);
    (void)leaf();
    EXPECT_NE(failure_text([] { (void)leaf(); }), "");
  }
  (void)leaf();
  EXPECT_EQ(outer.used(), 1);
}

TEST(NodeBudget, LimitGrowsWithTheInput) {
  EXPECT_EQ(Ast_types::Node_budget::limit_for_input(0), 1 << 23);
  EXPECT_EQ(Ast_types::Node_budget::limit_for_input(1000), (1 << 23) + 32000);
  EXPECT_EQ(Ast_types::Node_budget::limit_for_input(INT64_MAX), INT64_MAX);
}

// t0 = 1, t(k+1) = (tk, tk): 2^levels leaves over `levels` distinct terms.
TEST(NodeBudget, StopsTheExpansionOfASharedTerm) {
  Mk m;
  auto t = m.z(1);
  for (int i = 0; i < 40; ++i) t = m.tuple({t, t});
  Ast_types::Node_budget budget(100000, 99);
  EXPECT_EQ(failure_text([&] { (void)Parse_term::parse_term(t); }),
            "Output too large: more than 100000 syntax-tree nodes for 99 bytes of input");
}

TEST(ShowType, CutsTheTextOfAHugeSharedType) {
  Mk m;
  auto small = m.tc("pair", {m.int_t(), m.list_t(m.tv("a"))});
  EXPECT_EQ(PC::show_type(small), orvanex::api::mir::Type::show(small));

  auto t = m.int_t();
  for (int i = 0; i < 60; ++i) t = m.tc("pair", {t, t});
  const std::string shown = PC::show_type(t);
  ASSERT_EQ(shown.size(), PC::k_shown_type_limit + 3);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

}  // namespace
