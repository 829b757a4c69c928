// Models to Python: the model's one constant becomes one assignment,
//
//   x: int = 5          (or `x = []` for the empty list, which has no annotation)
//
// named after the constant's symbol.  Only the constants of the model are
// read.  A model with no constant or with several is refused (`Failure`), and
// so is a value the term converter refuses.
#pragma once

#include <utility>
#include <vector>

#include "api/common/applied_symbol.hpp"
#include "api/common/model.hpp"
#include "codegen/lib/parse_common.hpp"
#include "codegen/lib/parse_term.hpp"

namespace orvanex::codegen::Parse_model {

namespace Mir_term = Parse_common::Mir_term;
namespace Mir_type = Parse_common::Mir_type;
namespace Model = orvanex::api::common::Model;
namespace Applied_symbol = orvanex::api::common::Applied_symbol;
using Ast_types::stmt;
using Parse_term::parse_term;

using model = Model::t_poly<Mir_term::t, Mir_type::t>;

// The model's only constant.  None raises Failure "No constants\n"; several
// raise Failure "more than 1 const, not supported\n len = <count>".
std::pair<Applied_symbol::t_poly<Mir_type::t>, Mir_term::t> unpack_model(const model& m);

// The one statement binding the constant.
std::vector<stmt> parse_model(const model& m);

}  // namespace orvanex::codegen::Parse_model
