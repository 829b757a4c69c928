/*
 * Compares two registered type declarations for equality, field by field. The path, name,
 * parameter list and unboxed flag are compared first, and the body is compared only if all of
 * those match. Type expressions inside a body are compared with Ty_expr::equal, and lists of them
 * must have the same length and match position by position.
 */
#include "kit/typereg/ty_def.hpp"

namespace orvanekit::typereg::Ty_def {

namespace {

bool equal_exprs(const std::vector<Ty_expr::t>& a, const std::vector<Ty_expr::t>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!Ty_expr::equal(a[i], b[i])) return false;
  }
  return true;
}

// Once the variant indexes match, b holds the same alternative as a, so the std::get calls cannot
// fail. A body that is neither Alias nor Algebraic is a Record.
bool equal_def(const def& a, const def& b) {
  if (a.index() != b.index()) return false;
  if (auto* x = std::get_if<Alias>(&a)) return Ty_expr::equal(x->expr, std::get<Alias>(b).expr);
  if (auto* x = std::get_if<Algebraic>(&a)) {
    const auto& y = std::get<Algebraic>(b);
    if (x->cstors.size() != y.cstors.size()) return false;
    for (std::size_t i = 0; i < x->cstors.size(); ++i) {
      const auto& c = x->cstors[i];
      const auto& d = y.cstors[i];
      // Labels are compared as optionals, so a constructor with no labels differs from one with an
      // empty label list. Argument order matters.
      if (c.name != d.name || c.labels != d.labels || !equal_exprs(c.args, d.args)) return false;
    }
    return true;
  }
  const auto& x = std::get<Record>(a).fields;
  const auto& y = std::get<Record>(b).fields;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].first != y[i].first || !Ty_expr::equal(x[i].second, y[i].second)) return false;
  }
  return true;
}

}  // namespace

bool equal(const t& a, const t& b) {
  return a.path == b.path && a.name == b.name && a.params == b.params && a.unboxed == b.unboxed &&
         equal_def(a.def, b.def);
}

}  // namespace orvanekit::typereg::Ty_def
