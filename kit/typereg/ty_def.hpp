// Registered type declarations: the shape of a type that travels in braxel.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/typereg/ty_expr.hpp"

namespace orvanekit::typereg::Ty_def {

// A constructor: its argument types in order (empty for a constant
// constructor); `labels` holds the field names when the argument is an inline
// record, `args` then holding the field types in the same order.
struct cstor {
  std::string name;
  std::vector<Ty_expr::t> args;
  std::optional<std::vector<std::string>> labels;
};

struct Alias {
  Ty_expr::t expr;
};
struct Algebraic {
  std::vector<cstor> cstors;
};
struct Record {
  std::vector<std::pair<std::string, Ty_expr::t>> fields;
};

// The body of a declaration, in this order: Alias, Algebraic, Record.
using def = std::variant<Alias, Algebraic, Record>;

struct t {
  // The declaring module's path: library and module joined by "__".
  std::string path;
  // The type's name, with a nested module's name in front ("Mir.t").
  std::string name;
  // Parameters in order, each "_tyreg_poly_" and the parameter's own name.
  std::vector<std::string> params;
  Ty_def::def def;
  // A single-field record represented by that field alone.
  bool unboxed = false;
};

// Structural equality of declarations.
bool equal(const t& a, const t& b);

}  // namespace orvanekit::typereg::Ty_def
