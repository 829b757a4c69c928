/*
 * Builds registry type expressions and declarations, prints them as one-line text, and passes each
 * declared group to the process-wide type registry. `declare` stores a copy of the group under a
 * mutex and then converts it, through `to_ty_def` and `to_ty_expr`, into the registry's own types.
 * `dump_declared` reads the stored copies back in declaration order.
 */
#include "kit/derive/reg.hpp"

#include <mutex>

#include "kit/typereg/typereg.hpp"

namespace orvanekit::derive {

Texpr tvar(std::string name) { return Texpr{Texpr::Kind::Var, std::move(name), {}}; }
Texpr tcstor(std::string name, std::vector<Texpr> args) {
  return Texpr{Texpr::Kind::Cstor, std::move(name), std::move(args)};
}
Texpr ttuple(std::vector<Texpr> items) { return Texpr{Texpr::Kind::Tuple, {}, std::move(items)}; }

Decl alias_decl(std::string unit, std::string name, std::vector<std::string> params, Texpr target) {
  Decl d;
  d.unit = std::move(unit);
  d.name = std::move(name);
  d.params = std::move(params);
  d.def = std::move(target);
  return d;
}

// Constructor arguments come before the name, in postfix order. For example, tcstor("list",
// {tcstor("int")}) prints "int list", two arguments print "(int, string) result", and a tuple of
// those two prints "(int * string)".
std::string show_texpr(const Texpr& e) {
  switch (e.kind) {
    case Texpr::Kind::Var:
      return "'" + e.name;
    case Texpr::Kind::Tuple: {
      std::string s = "(";
      for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (i) s += " * ";
        s += show_texpr(e.args[i]);
      }
      return s + ")";
    }
    case Texpr::Kind::Cstor:
      break;
  }
  // Only Cstor reaches this point, because the Var and Tuple cases return inside the switch.
  if (e.args.empty()) return e.name;
  if (e.args.size() == 1) return show_texpr(e.args[0]) + " " + e.name;
  std::string s = "(";
  for (std::size_t i = 0; i < e.args.size(); ++i) {
    if (i) s += ", ";
    s += show_texpr(e.args[i]);
  }
  return s + ") " + e.name;
}

namespace {
// Pairs labels[i] with types[i] for each index of `types`, giving text such as "{ a : int; b :
// string }".
std::string fields_text(const std::vector<std::string>& labels, const std::vector<Texpr>& types) {
  std::string s = "{ ";
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i) s += "; ";
    s += labels[i] + " : " + show_texpr(types[i]);
  }
  return s + " }";
}
}  // namespace

// The first constructor gets the prefix "| " and each later one " | ". Inline-record constructors
// print "of { .. }", and those with plain arguments print "of a * b".
std::string dump(const Decl& d) {
  std::string s = d.unit + ".";
  if (!d.params.empty()) {
    s += "(";
    for (std::size_t i = 0; i < d.params.size(); ++i) {
      if (i) s += ", ";
      s += "'" + d.params[i];
    }
    s += ") ";
  }
  s += d.name + " = ";
  if (const auto* a = std::get_if<Texpr>(&d.def)) {
    s += show_texpr(*a);
  } else if (const auto* cs = std::get_if<std::vector<Cstor_decl>>(&d.def)) {
    for (std::size_t i = 0; i < cs->size(); ++i) {
      const Cstor_decl& c = (*cs)[i];
      s += i ? " | " : "| ";
      s += c.name;
      if (c.labels) {
        s += " of " + fields_text(*c.labels, c.args);
      } else if (!c.args.empty()) {
        s += " of ";
        for (std::size_t k = 0; k < c.args.size(); ++k) {
          if (k) s += " * ";
          s += show_texpr(c.args[k]);
        }
      }
    }
  } else {
    // The two std::get_if checks above leave only the record alternative of `def` here.
    const auto& fs = std::get<std::vector<std::pair<std::string, Texpr>>>(d.def);
    std::vector<std::string> labels;
    std::vector<Texpr> types;
    for (const auto& [l, t] : fs) {
      labels.push_back(l);
      types.push_back(t);
    }
    s += fields_text(labels, types);
  }
  if (d.unboxed) s += " [unboxed]";
  return s;
}

namespace {

// Converts the arguments first and then picks the node kind. A Var ignores its args.
typereg::Ty_expr::t to_ty_expr(const Texpr& e) {
  namespace X = typereg::Ty_expr;
  std::vector<X::t> args;
  args.reserve(e.args.size());
  for (const auto& a : e.args) args.push_back(to_ty_expr(a));
  switch (e.kind) {
    case Texpr::Kind::Var:
      return X::var(e.name);
    case Texpr::Kind::Tuple:
      return X::tuple(std::move(args));
    case Texpr::Kind::Cstor:
      break;
  }
  return X::cstor(e.name, std::move(args));
}

typereg::Ty_def::t to_ty_def(const Decl& d) {
  namespace Td = typereg::Ty_def;
  // The "unit" alias is only a starting value, because each of the three branches below replaces
  // `def`.
  Td::t out{d.unit, d.name, d.params, Td::Alias{to_ty_expr(tcstor("unit"))}, d.unboxed};
  if (const auto* a = std::get_if<Texpr>(&d.def)) {
    out.def = Td::Alias{to_ty_expr(*a)};
  } else if (const auto* cs = std::get_if<std::vector<Cstor_decl>>(&d.def)) {
    Td::Algebraic alg;
    for (const auto& c : *cs) {
      Td::cstor dc{c.name, {}, c.labels};
      for (const auto& a : c.args) dc.args.push_back(to_ty_expr(a));
      alg.cstors.push_back(std::move(dc));
    }
    out.def = std::move(alg);
  } else {
    Td::Record rec;
    for (const auto& [l, t] : std::get<std::vector<std::pair<std::string, Texpr>>>(d.def))
      rec.fields.emplace_back(l, to_ty_expr(t));
    out.def = std::move(rec);
  }
  return out;
}

// Hands a group to the process-wide type registry.
void to_registry(const std::vector<Decl>& group) {
  typereg::group g;
  for (const auto& d : group) g.push_back(to_ty_def(d));
  // The location text is always "_none_", whatever the group holds.
  typereg::declare(typereg::global(), "_none_", std::move(g));
}

// The mutex guards `groups`. The function-local static in `declared()` is created on first use.
struct Declared {
  std::mutex mu;
  std::vector<std::vector<Decl>> groups;
};
Declared& declared() {
  static Declared d;
  return d;
}
}  // namespace

void declare(std::vector<Decl> group) {
  auto& st = declared();
  // The lock stays held through `to_registry`, so concurrent groups reach the registry in the same
  // order they are stored. The group registered is the stored copy, because `group` was moved
  // from.
  std::lock_guard lock(st.mu);
  st.groups.push_back(std::move(group));
  to_registry(st.groups.back());
}

// Each declaration ends with "\n". With nothing declared, the result is the empty string.
std::string dump_declared() {
  auto& st = declared();
  std::lock_guard lock(st.mu);
  std::string out;
  for (const auto& g : st.groups)
    for (const auto& d : g) out += dump(d) + "\n";
  return out;
}

}  // namespace orvanekit::derive
