// Type declarations to Python type definitions.
//
// The type's parameters become type variables; an algebraic type becomes one
// dataclass per constructor (generic over the variables its arguments
// mention) and a union alias over them; a record type becomes one dataclass:
//
//   type ('a, 'b) t = Leaf | Two of 'a * 'b | Named of { first : 'a }
//
//   a = TypeVar("a")
//   b = TypeVar("b")
//   @dataclass
//   class Leaf:
//       pass
//   @dataclass
//   class Two(Generic[a, b]):
//       arg0: a
//       arg1: b
//   @dataclass
//   class Named(Generic[a]):
//       first: a
//   t = Leaf | Two[a, b] | Named[a]
//
// Other declarations are refused: a function with Failure "WIP: Fun", a
// theorem, rule or verification request with Invalid_argument "parse_decl:
// expected Ty | Fun", other kinds of type with Failure "WIP: not Algebraic and
// not Tuple".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "api/base/ty_view.hpp"
#include "api/common/decl.hpp"
#include "codegen/lib/parse_common.hpp"

namespace orvanex::codegen::Parse_decl {

namespace Mir_term = Parse_common::Mir_term;
namespace Mir_type = Parse_common::Mir_type;
namespace Decl = orvanex::api::common::Decl;
namespace Ty_view = orvanex::api::Ty_view;
using Ast_types::expr;
using Ast_types::stmt;

using decl = Decl::t_poly<Mir_term::t, Mir_type::t>;
using rec_row = Ty_view::rec_row<orvanex::api::Uid::t, Mir_type::t>;
using adt_row = Ty_view::adt_row<orvanex::api::Uid::t, Mir_type::t>;

// Raises Failure "WIP: <text>".
[[noreturn]] void wip(const std::string& text);

// (field name, field type).
std::pair<std::string, Ast::type_expr> parse_rec_row_to_dataclass_row(const rec_row& row);

// The constructor's dataclass and its member of the union: C, C[a] or
// C[a, b], over the type variables of its arguments in identifier order.
// Labels and arguments in different numbers raise Invalid_argument
// "List.combine".
std::pair<stmt, expr> parse_adt_row_to_dataclass_def(const adt_row& row);

// The TypeVar definitions, then the type's definitions.  Every problem is
// raised, so a returned result is a success.
Ast_types::result<std::vector<stmt>> parse_decl(const decl& d);

}  // namespace orvanex::codegen::Parse_decl
