// Structural equality of syntax-tree nodes.
#include <gtest/gtest.h>

#include <limits>

#include "tests/codegen/lib/ast_test_util.hpp"

namespace {

using namespace ast_test;
using A::expr;

// Builds a Constant expression around the given payload with its kind absent, so two such
// constants can differ only in their payloads; the payload is moved in.
expr c(A::constant_value v) { return A::Constant{A::constant{std::move(v), std::nullopt}}; }

TEST(AstEqual, Floats) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN payload: the comparisons below rest on floats being compared by numeric ==, under which
  // NaN equals nothing.
  expr n = c(A::Float{nan});
  EXPECT_FALSE(A::equal_expr(n, n));  // no shortcut on identity
  // Putting the NaN inside a list and comparing the list with itself checks that equality descends
  // element by element and does not stop early when both sides are the same handle.
  expr tree = A::list_of_exprs({int_c(1), n});
  EXPECT_FALSE(A::equal_expr(tree, tree));
  // 0.0 and -0.0 differ in sign bit but compare equal numerically, so this passes only if Float
  // payloads are compared with == and not by their bits.
  EXPECT_TRUE(A::equal_expr(c(A::Float{0.0}), c(A::Float{-0.0})));
  EXPECT_TRUE(A::equal_constant_value(A::Float{2.5}, A::Float{2.5}));
}

TEST(AstEqual, ConstructorsDiffer) {
  // Int 1 and Float 1.0 hold the same number, so they come out unequal only because the constant's
  // constructor is compared as well as its payload.
  EXPECT_FALSE(A::equal_expr(int_c(1), float_c(1.0)));
  EXPECT_FALSE(A::equal_expr(c(A::String{"ab"}), c(A::Bytes{"ab"})));
  EXPECT_TRUE(A::equal_expr(c(A::Bytes{"ab"}), c(A::Bytes{"ab"})));
  // The first string is built with an explicit length of 3 and holds a NUL, so this fails unless
  // strings are compared over their full length.
  EXPECT_FALSE(A::equal_expr(c(A::String{std::string("a\0b", 3)}), c(A::String{"a"})));
  EXPECT_TRUE(A::equal_expr(c(A::Unit{}), c(A::Unit{})));
  EXPECT_FALSE(A::equal_expr(c(A::Bool{true}), c(A::Bool{false})));
  // Same id but Load against Store: the context is part of a Name's equality.
  EXPECT_FALSE(A::equal_expr(name("x"), name("x", A::expr_context::Store)));
  EXPECT_TRUE(A::equal_stmt(A::Pass{}, A::Pass{}));
  std::vector<A::alias> names = {A::alias{"os", std::nullopt}};
  // Import and ImportFrom carry the same alias list, so only the statement constructor tells them
  // apart.
  EXPECT_FALSE(A::equal_stmt(A::Import{names}, A::ImportFrom{names}));
  EXPECT_TRUE(A::equal_stmt(A::ImportFrom{names}, A::ImportFrom{names}));
  EXPECT_FALSE(A::equal_expr(A::BoolOp{A::bool_op::And}, A::BoolOp{A::bool_op::Or}));
  // Both type parameters have the same name and no default, so the constructors alone make them
  // unequal.
  EXPECT_FALSE(A::equal_type_param(A::ParamSepc{"P", std::nullopt}, A::TypeVarTuple{"P", std::nullopt}));
  // The same Name wrapped as an Expr and as a Keyword's value: equal_ast compares the group
  // constructor first.
  EXPECT_FALSE(A::equal_ast(A::Expr{name("x")}, A::Keyword{A::keyword{std::nullopt, name("x")}}));
}

TEST(AstEqual, ListsAndOptions) {
  EXPECT_TRUE(A::equal_expr(A::list_of_exprs({}), A::list_of_exprs({})));
  // Lengths 2 and 1, tried in both orders: a list is never equal to a prefix of itself, whichever
  // side is shorter.
  EXPECT_FALSE(A::equal_expr(A::list_of_exprs({int_c(1), int_c(2)}), A::list_of_exprs({int_c(1)})));
  EXPECT_FALSE(A::equal_expr(A::list_of_exprs({int_c(1)}), A::list_of_exprs({int_c(1), int_c(2)})));
  EXPECT_TRUE(A::equal_expr(A::list_of_exprs({int_c(1), int_c(2)}), A::list_of_exprs({int_c(1), int_c(2)})));
  // A dict whose single key is absent (a ** unpacking) against one with a key present: an absent
  // option never equals a present one.
  A::dict_expr absent{{std::nullopt}, {int_c(1)}};
  A::dict_expr present{{name("k")}, {int_c(1)}};
  EXPECT_FALSE(A::equal_dict_expr(absent, present));
  EXPECT_FALSE(A::equal_dict_expr(present, absent));
  EXPECT_TRUE(A::equal_dict_expr(absent, absent));
  EXPECT_FALSE(A::equal_alias(A::alias{"os", std::nullopt}, A::alias{"os", "os"}));
  EXPECT_TRUE(A::equal_alias(A::alias{"os", "o"}, A::alias{"os", "o"}));
  // The arg records differ only in type_comment, so that optional field takes part in the
  // comparison too.
  EXPECT_FALSE(A::equal_arg(A::arg{"a", std::nullopt, "t"}, A::arg{"a", std::nullopt, std::nullopt}));
}

TEST(AstEqual, NestedFieldsAndTriples) {
  // IfExp keeps three positional parts; changing the third alone (2 to 3) is enough to make the
  // trees differ.
  expr a = A::IfExp{name("c"), int_c(1), int_c(2)};
  EXPECT_TRUE(A::equal_expr(a, A::IfExp{name("c"), int_c(1), int_c(2)}));
  EXPECT_FALSE(A::equal_expr(a, A::IfExp{name("c"), int_c(1), int_c(3)}));
  expr cmp = A::Compare{name("x"), {A::cmpop::Eq}, {int_c(1)}};
  EXPECT_TRUE(A::equal_expr(cmp, A::Compare{name("x"), {A::cmpop::Eq}, {int_c(1)}}));
  EXPECT_FALSE(A::equal_expr(cmp, A::Compare{name("x"), {A::cmpop::NotEq}, {int_c(1)}}));
  // Dropping both lists of a Compare leaves the left operand equal but the whole node unequal.
  EXPECT_FALSE(A::equal_expr(cmp, A::Compare{name("x"), {}, {}}));
  // Separately built trees are equal; a shared subtree compares like a copy.
  expr shared = A::mk_dataclass_value("P", {int_c(1)}, {{"k", name("v")}});
  EXPECT_TRUE(A::equal_stmt(A::mk_union_def("U", {shared, shared}),
                            A::mk_union_def("U", {A::mk_dataclass_value("P", {int_c(1)}, {{"k", name("v")}}),
                                                  A::mk_dataclass_value("P", {int_c(1)}, {{"k", name("v")}})})));
  // The two test definitions differ only in whether a docstring is present.
  EXPECT_FALSE(A::equal_stmt(A::mk_test_function_def("t", "f", "doc", {}, std::nullopt, int_c(1)),
                             A::mk_test_function_def("t", "f", std::nullopt, {}, std::nullopt, int_c(1))));
  EXPECT_TRUE(A::equal_stmt(A::mk_test_function_def("t", "f", "doc", {{"x", int_c(1)}}, name("int"), int_c(1)),
                            A::mk_test_function_def("t", "f", "doc", {{"x", int_c(1)}}, name("int"), int_c(1))));
}

}  // namespace
