// Helpers shared by the syntax-tree tests.
#pragma once

#include <string>
#include <string_view>

#include "codegen/lib/ast.hpp"
#include "kit/json/json.hpp"

namespace ast_test {

namespace A = orvanex::codegen::Ast;
namespace J = orvanekit::json;

// The compact text of a JSON text written with any spacing, so expectations
// can be written readably.
inline std::string norm(std::string_view text) { return J::compact_string(J::from_string(text)); }

inline std::string json_of(const A::expr& e) { return J::compact_string(A::expr_to_yojson(e)); }
inline std::string json_of(const A::stmt& s) { return J::compact_string(A::stmt_to_yojson(s)); }

inline A::expr name(const std::string& id, A::expr_context ctx = A::expr_context::Load) {
  return A::Name{A::name_expr{id, ctx}};
}
inline A::expr int_c(std::int64_t n) { return A::Constant{A::constant{A::Int{n}, std::nullopt}}; }
inline A::expr float_c(double x) { return A::Constant{A::constant{A::Float{x}, std::nullopt}}; }
inline A::expr str_c(std::string s) { return A::Constant{A::constant{A::String{std::move(s)}, std::nullopt}}; }

}  // namespace ast_test
