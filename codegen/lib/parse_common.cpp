/*
 * Turns MIR type views into Python annotation expressions and into bounded text. A recursive walk
 * builds a type_expr and collects the variables it meets, and a loop reads chains of
 * single-argument constructors. show_type stops the pretty-printer by throwing from its output
 * callback once a byte limit is passed. Each node the walk visits is charged to the thread's node
 * budget.
 */
#include "codegen/lib/parse_common.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <variant>

#include "kit/common/stack.hpp"

namespace orvanex::codegen::Parse_common {

namespace {

using orvanekit::common::Depth_guard;
using orvanekit::common::fail;
namespace Ty_view = orvanex::api::Ty_view;

using Var = Ty_view::Var<Mir_type::unit, Mir_type::var, Mir_type::t>;
using Arrow = Ty_view::Arrow<Mir_type::unit, Mir_type::var, Mir_type::t>;
using Tuple = Ty_view::Tuple<Mir_type::unit, Mir_type::var, Mir_type::t>;
using Constr = Ty_view::Constr<Mir_type::unit, Mir_type::var, Mir_type::t>;

constexpr const char* k_expected_constr_or_var = "parse_constr_to_type_annot: expected Constr or Var";

// Names and variables of a type, left to right; `ids` collects the variables
// in order of occurrence.
Ast::type_expr walk_type(const Mir_type::view& v, std::vector<Uid::t>& ids) {
  // One guard per level, so a deeply nested type raises instead of exhausting the stack.
  Depth_guard guard;
  // The walk expands shared parts of the type: count it against the node
  // budget of the conversion, if any.
  Ast_types::Node_budget::charge();
  if (const auto* var = std::get_if<Var>(&v)) {
    ids.push_back(var->v);
    return Ast::TypeName{var->v.name()};
  }
  const auto* c = std::get_if<Constr>(&v);
  if (c == nullptr) fail(k_expected_constr_or_var);
  // A constructor without arguments is a bare name; otherwise its arguments are walked left to
  // right, which keeps `ids` in order of occurrence.
  if (c->args.empty()) return Ast::TypeName{c->c.name()};
  std::vector<Ast::type_expr> args;
  args.reserve(c->args.size());
  for (const auto& a : c->args) args.push_back(walk_type(a.view(), ids));
  return Ast::TypeApp{c->c.name(), std::move(args)};
}

}  // namespace

namespace {
// Thrown from the output callback to abandon the formatter once enough text is held; caught only
// in show_type.
struct Shown_enough {};

void collect_shown(void* ctx, std::string_view text) {
  auto& out = *static_cast<std::string*>(ctx);
  // Keep one byte past the limit, to tell a cut text from one that fits.
  const std::size_t room = out.size() <= k_shown_type_limit ? k_shown_type_limit + 1 - out.size() : 0;
  out.append(text.substr(0, room));
  if (out.size() > k_shown_type_limit) throw Shown_enough{};
}
}  // namespace

std::string show_type(const Mir_type::t& ty) {
  std::string out;
  try {
    orvanekit::pp::Formatter f(collect_shown, &out);
    Mir_type::pp(f, ty);
    f.flush();
  } catch (const Shown_enough&) {
    // Drops the extra byte, so a cut text is exactly the limit long before the marker.
    out.resize(k_shown_type_limit);
    out += "...";
  }
  return out;
}

std::string show_term_view(const Mir_term::V::view& v) { return Mir_term::show_view(Mir_term::pp, Mir_type::pp, v); }

std::string python_type_name(const std::string& name) {
  // Linear search over the builtin pairs; the first match wins.
  for (const auto& [mir, py] : Ast::builtin_type_names)
    if (name == mir) return std::string(py);
  return name;
}

std::pair<std::vector<std::string>, std::vector<Uid::t>> parse_constr_to_type_annot_(const Mir_type::view& v0) {
  std::vector<std::string> names;
  std::vector<Uid::t> ids;
  const Mir_type::view* v = &v0;
  // A loop rather than recursion: it follows the single argument of each constructor down the
  // chain, so no depth guard is needed.
  for (;;) {
    if (const auto* var = std::get_if<Var>(v)) {
      names.push_back(var->v.name());
      ids.push_back(var->v);
      break;
    }
    const auto* c = std::get_if<Constr>(v);
    if (c == nullptr) fail(k_expected_constr_or_var);
    names.push_back(c->c.name());
    if (c->args.empty()) break;
    // Prints every argument type before failing, as a side effect on standard output.
    if (c->args.size() >= 2) {
      for (const auto& a : c->args) {
        std::string text = show_type(a);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stdout);
      }
      std::fflush(stdout);
      fail("Never(parse_constr_to_type_annot): expected Constr with 0 or 1 args");
    }
    v = &c->args[0].view();
  }
  // Names are mapped only after the chain is read, the variable's name included.
  for (auto& n : names) n = python_type_name(n);
  return {std::move(names), std::move(ids)};
}

std::pair<Ast::type_expr, std::vector<Uid::t>> parse_constr_to_type_annot(const Mir_type::view& v) {
  std::vector<Uid::t> ids;
  Ast::type_expr te = Ast::map_type_expr(walk_type(v, ids), python_type_name);
  // One entry per variable, at its last occurrence.
  std::unordered_set<Uid::t, Uid::Hasher, Uid::Equal> seen;
  std::vector<Uid::t> last;
  // Scanning backward and keeping each variable's first sighting keeps its last occurrence; the
  // reverse restores left-to-right order. Variables a, b, a give [b, a].
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (seen.insert(*it).second) last.push_back(*it);
  std::reverse(last.begin(), last.end());
  return {std::move(te), std::move(last)};
}

stmt type_var_def_of_uid(const Uid::t& v) {
  return Ast_types::Assign{
      Ast_types::assign_stmt{{Ast::mk_name_expr(v.name())},
                             Ast::mk_dataclass_value("TypeVar", {Ast::mk_string_expr(v.name())}, {}),
                             std::nullopt}};
}

std::vector<std::string> unpack_arrows(const Mir_type::view& v0) {
  std::vector<std::string> names;
  const Mir_type::view* v = &v0;
  for (;;) {
    // Only the head name of the argument constructor is kept; its own arguments are ignored.
    if (const auto* a = std::get_if<Arrow>(v)) {
      const auto* left = std::get_if<Constr>(&a->arg.view());
      if (left == nullptr) fail("Never: left of arrow type view should be a constr");
      names.push_back(left->c.name());
      v = &a->ret.view();
      continue;
    }
    if (const auto* c = std::get_if<Constr>(v)) {
      names.push_back(c->c.name());
      break;
    }
    fail("Never: arrow type view should be either a constr or an arrow");
  }
  return names;
}

}  // namespace orvanex::codegen::Parse_common
