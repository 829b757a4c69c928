// Very deep trees: dropping them is safe, and every recursive walk ends in a
// clean Stack_overflow instead of a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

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

TEST(AstDeep, DroppingMixedChainsIsIterative) {
  // Statements and expressions queued by one drop: class bodies nest, and
  // every class holds a deep expression of its own and one shared by all.
  expr shared = nested_calls(1000);
  stmt s = A::Pass{};
  for (int i = 0; i < 100000; ++i) {
    expr base = i % 1000 == 0 ? nested_calls(1000) : name("B");
    s = A::ClassDef{A::class_def_stmt{"C", {base, shared}, {}, {s, A::ExprStmt{shared}}, {}}};
  }
  shared = name("x");
  s = A::Pass{};  // the chain goes by assignment, not by a destructor
  expr e = nested_calls(1000000);
  expr& same = e;
  e = std::move(same);  // a self-move keeps the tree
  EXPECT_EQ(e.index(), 12u);
  e = name("y");
  EXPECT_EQ(json_of(e), R"(["Name",{"id":"y","ctx":["Load"]}])");
}

TEST(AstDeep, SharedNodesOutliveTheirParents) {
  expr leaf = name("leaf");
  { expr parent = A::list_of_exprs({leaf, leaf}); }
  EXPECT_EQ(json_of(leaf), R"(["Name",{"id":"leaf","ctx":["Load"]}])");
}

TEST(AstDeep, ANodeSharedByManyParentsGoesWithItsLastHandle) {
  // Each parent holds the shared node twice, once directly and once through
  // a child of its own, so one drop can take the count down more than once;
  // the node's own handle goes first, last or midway, and the parents in
  // order, in reverse or shuffled.
  const std::string text = json_of(nested_calls(3));
  enum class Order { Forward, Reverse, Shuffled };
  for (const Order order : {Order::Forward, Order::Reverse, Order::Shuffled}) {
    for (const std::size_t own_goes_after : {0, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order) << ", own handle after "
                                      << own_goes_after);
      std::optional<expr> shared = nested_calls(3);
      std::vector<std::optional<expr>> parents;
      for (int i = 0; i < 8; ++i) parents.emplace_back(A::list_of_exprs({*shared, A::list_of_exprs({*shared})}));
      std::vector<std::size_t> at(parents.size());
      std::iota(at.begin(), at.end(), std::size_t{0});
      if (order == Order::Reverse) std::reverse(at.begin(), at.end());
      if (order == Order::Shuffled) std::shuffle(at.begin(), at.end(), std::mt19937(7));
      for (std::size_t k = 0; k < at.size(); ++k) {
        if (k == own_goes_after) shared.reset();
        if (k + 1 == at.size()) {
          // The last parent still reaches the node, whoever held it before.
          const auto* list = parents[at[k]]->get_if<A::List>();
          ASSERT_NE(list, nullptr);
          EXPECT_EQ(json_of(list->v.elts[0]), text);
        }
        parents[at[k]].reset();
      }
      if (shared) {
        EXPECT_EQ(json_of(*shared), text);
      }
    }
  }
}

TEST(AstDeep, HandlesOfOneTreeCopiedAndDroppedOnManyThreads) {
  // One deep tree, shared by every thread: each copies its handle into
  // parents and lists, reads it and drops the copies, and the main thread's
  // handle goes while they run.  Whichever thread drops the last handle takes
  // the deep tree apart, on its own stack.
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::optional<expr> shared = nested_calls(200000);
  std::optional<stmt> shared_stmt = A::ExprStmt{*shared};
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t, mine = *shared, mine_stmt = *shared_stmt]() mutable {
      start.arrive_and_wait();
      for (int r = 0; r < kRounds; ++r) {
        std::vector<expr> copies(static_cast<std::size_t>(r % 7 + 1), mine);
        expr parent = A::list_of_exprs(copies);
        stmt s = A::Assert{mine, copies.back()};
        std::vector<stmt> body{mine_stmt, s, mine_stmt};
        const auto* call = mine.get_if<A::Call>();
        if (call == nullptr || call->v.args.size() != 2 || json_of(call->v.args[0]) != json_of(int_c(199999)))
          ++mismatches[static_cast<std::size_t>(t)];
        if (r % 2 == 0) copies.clear();
        parent = name("p");
      }
    });
  }
  start.arrive_and_wait();
  shared.reset();
  shared_stmt.reset();
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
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
