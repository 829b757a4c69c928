// Helpers shared by the converter tests: building MIR types and terms in
// memory, a compact Python-like rendering of expressions, catching a
// failure's class and text, and the Python output check.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/base/const.hpp"
#include "api/base/uid.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "codegen/lib/ast.hpp"
#include "kit/common/exn.hpp"
#include "kit/json/json.hpp"

namespace conv_test {

namespace A = orvanex::codegen::Ast;
namespace J = orvanekit::json;
namespace Term = orvanex::api::mir::Term;
namespace Type = orvanex::api::mir::Type;
namespace Uid = orvanex::api::Uid;
namespace Const = orvanex::api::Const;
namespace Ty_view = orvanex::api::Ty_view;
namespace Common = orvanex::api::common;
using orvanekit::common::Exn;

using ty = Type::t;
using term = Term::t;
using sym = Common::Applied_symbol::t_poly<Type::t>;

// ---- Building MIR values ----

struct Mk {
  // Holds the term state; types go through its ty_st, so every value built by one Mk shares one
  // state, and values should not be mixed across Mk objects.
  Term::state st = Term::create();

  // Builds a constructor type whose head is a persistent Uid named name, with the given arguments.
  ty tc(const std::string& name, std::vector<ty> args = {}) {
    return Type::make(st.ty_st,
                      Ty_view::Constr<Type::unit, Type::var, Type::t>{Uid::persistent(name), std::move(args)});
  }
  ty tv(const std::string& name) {
    return Type::make(st.ty_st, Ty_view::Var<Type::unit, Type::var, Type::t>{Uid::persistent(name)});
  }
  ty arrow(ty a, ty b) {
    // The arrow's label is the unit value.
    return Type::make(st.ty_st,
                      Ty_view::Arrow<Type::unit, Type::var, Type::t>{Type::unit{}, std::move(a), std::move(b)});
  }
  ty ttuple(std::vector<ty> ts) {
    return Type::make(st.ty_st, Ty_view::Tuple<Type::unit, Type::var, Type::t>{std::move(ts)});
  }
  ty int_t() { return tc("int"); }
  // list_t(a) is the constructor list with a single argument.
  ty list_t(ty a) { return tc("list", {std::move(a)}); }

  sym s(const std::string& name, ty t) {
    // Makes the applied symbol named name at type t that constructors, record fields and symbol
    // terms use.
    return sym{Common::Typed_symbol::t_poly<Type::t>{Uid::persistent(name), {{}, t}}, {}, t};
  }

  term mk(Term::V::view v, ty t) { return Term::make(st, std::move(v), std::move(t)); }

  // A small integer constant, typed int.
  term z(long n) { return mk(Term::V::Const{Const::t{Const::Const_z{mpz_class(n)}}}, int_t()); }
  term zbig(const std::string& decimal) {
    // Takes decimal text, so values past the range of long can be built.
    return mk(Term::V::Const{Const::t{Const::Const_z{mpz_class(decimal)}}}, int_t());
  }
  term str(const std::string& s) { return mk(Term::V::Const{Const::t{Const::Const_string{s}}}, tc("string")); }
  term b(bool v) { return mk(Term::V::Const{Const::t{Const::Const_bool{v}}}, tc("bool")); }
  term f(double x) { return mk(Term::V::Const{Const::t{Const::Const_float{x}}}, tc("float")); }
  term q(const std::string& num, const std::string& den) {
    using Q = orvanex::api::Util_braxel::Q::t;
    // Numerator and denominator are parsed from decimal text and stored as given, with type real.
    return mk(Term::V::Const{Const::t{Const::Const_q{Q{mpz_class(num), mpz_class(den)}}}}, tc("real"));
  }
  term real_approx(const std::string& text) {
    // The text is stored as is; the converter turns this constant into an error.
    return mk(Term::V::Const{Const::t{Const::Const_real_approx{text}}}, tc("real"));
  }
  // The variable and the term share the type t.
  term var(const std::string& name, ty t) { return mk(Term::V::Var{{Uid::persistent(name), t}}, t); }
  term symbol(const std::string& name, ty t) { return mk(Term::V::Sym{s(name, t)}, t); }
  term app(term fn, std::vector<term> l, ty t) { return mk(Term::V::Apply{std::move(fn), std::move(l)}, std::move(t)); }
  term cons(const std::string& c, std::vector<term> args, ty t) {
    return mk(Term::V::Construct{s(c, t), std::move(args), std::nullopt}, t);
  }
  term tuple(std::vector<term> l) {
    std::vector<ty> ts;
    for (const auto& x : l) ts.push_back(x->ty);
    // The type is built from the element types, so a tuple with no elements gets an empty tuple
    // type.
    return mk(Term::V::Tuple{std::move(l)}, ttuple(std::move(ts)));
  }
  // Like tuple, but at a type the caller chooses.
  term tuple_at(std::vector<term> l, ty t) { return mk(Term::V::Tuple{std::move(l)}, std::move(t)); }
  term record(std::vector<std::pair<std::string, term>> rows, ty t) {
    std::vector<std::pair<sym, term>> rs;
    // Each field symbol takes the type of its value.
    for (auto& [n, v] : rows) rs.emplace_back(s(n, v->ty), v);
    return mk(Term::V::Record{std::move(rs), std::nullopt}, std::move(t));
  }
  term if_(term c, term a, term b2) {
    // The if term takes the type of its then-branch.
    ty t = a->ty;
    return mk(Term::V::If{std::move(c), std::move(a), std::move(b2)}, std::move(t));
  }

  // [x1; ...; xn] as cons cells at type `elem list`.
  term list(const std::vector<term>& xs, ty elem) {
    ty lt = list_t(elem);
    term acc = cons("[]", {}, lt);
    // Cells are built from the back, so xs[0] ends up in the outermost cell; an empty xs gives
    // just the nil constructor "[]".
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) acc = cons("::", {*it, acc}, lt);
    return acc;
  }

  // Map.add' (... (Map.const d) ...) with the bindings in insertion order.
  term map(term d, const std::vector<std::pair<term, term>>& kvs, ty k, ty v) {
    // Map.t's two arguments are the key and value types; the converter's map check looks at them.
    ty mt = tc("Map.t", {k, v});
    // The base is Map.const applied to the default, with its symbol typed v -> mt.
    term acc = app(symbol("Map.const", arrow(v, mt)), {std::move(d)}, mt);
    // Each binding wraps the accumulator as the first of three terms, so the last binding is
    // outermost.
    for (const auto& [key, val] : kvs) acc = app(symbol("Map.add'", arrow(mt, mt)), {acc, key, val}, mt);
    return acc;
  }
};

// ---- Rendering ----

// Python-like text of an expression, exact enough to tell shapes apart: a
// Tuple is always parenthesised ("(a,)" for one element), a Name in a context
// other than Load and a Constant with a kind are marked.
inline std::string py(const A::expr& e);

// Renders the expressions separated by ", " with no brackets; an empty vector gives "".
inline std::string py_list(const std::vector<A::expr>& es) {
  std::string out;
  for (std::size_t i = 0; i < es.size(); ++i) {
    if (i > 0) out += ", ";
    out += py(es[i]);
  }
  return out;
}

// Bytes get a b prefix and Unit prints as None; strings are quoted without escaping.
inline std::string py_const(const A::constant& c) {
  std::string out;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, A::Unit>)
          out = "None";
        else if constexpr (std::is_same_v<V, A::String>)
          out = "\"" + v.v + "\"";
        else if constexpr (std::is_same_v<V, A::Bytes>)
          out = "b\"" + v.v + "\"";
        else if constexpr (std::is_same_v<V, A::Bool>)
          out = v.v ? "True" : "False";
        else if constexpr (std::is_same_v<V, A::Int>)
          out = std::to_string(v.v);
        else {
          char buf[64];
          // %.17g keeps enough digits to tell any two doubles apart, so 1/3 prints as
          // 0.33333333333333331 and 2^64 as 1.8446744073709552e+19.
          std::snprintf(buf, sizeof buf, "%.17g", v.v);
          out = buf;
          // An integral float such as 9007199254740992 gets ".0"; text with '.', 'e', 'n' or 'i'
          // (exponents, inf, nan) is left alone.
          if (out.find_first_of(".eni") == std::string::npos) out += ".0";
        }
      },
      c.value);
  // The kind, when present, is shown so a constant with a kind differs from one without.
  if (c.kind) out += "<kind " + *c.kind + ">";
  return out;
}

inline std::string py(const A::expr& e) {
  std::string out;
  std::visit(
      [&](const auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, A::Constant>) {
          out = py_const(n.v);
        } else if constexpr (std::is_same_v<N, A::Name>) {
          // Shows the bare id; any context other than Load is marked with "<store>".
          out = n.v.id;
          if (n.v.ctx != A::expr_context::Load) out += "<store>";
        } else if constexpr (std::is_same_v<N, A::Subscript>) {
          // A subscript renders as value[slice], so a tuple slice shows as t[(a, b)].
          out = py(n.v.value) + "[" + py(n.v.slice) + "]";
        } else if constexpr (std::is_same_v<N, A::Tuple>) {
          out = "(" + py_list(n.v.elts) + (n.v.elts.size() == 1 ? ",)" : ")");
          // Non-empty dims are marked so tuples that differ only there render differently.
          if (!n.v.dims.empty()) out += "<dims>";
        } else if constexpr (std::is_same_v<N, A::List>) {
          out = "[" + py_list(n.v.elts) + "]";
        } else if constexpr (std::is_same_v<N, A::Call>) {
          out = py(n.v.func) + "(" + py_list(n.v.args);
          for (std::size_t i = 0; i < n.v.keywords.size(); ++i) {
            // A comma goes before a keyword whenever something precedes it, either a positional
            // argument or an earlier keyword.
            if (i > 0 || !n.v.args.empty()) out += ", ";
            // A keyword without a name, a ** splat, prints as "**".
            out += n.v.keywords[i].arg.value_or("**") + "=" + py(n.v.keywords[i].value);
          }
          out += ")";
        } else if constexpr (std::is_same_v<N, A::Lambda>) {
          // Only the lambda body is shown; the "lambda: 0" form is what map defaults use.
          out = "lambda: " + py(n.v->body);
        } else if constexpr (std::is_same_v<N, A::Dict>) {
          out = "{";
          for (std::size_t i = 0; i < n.v.values.size(); ++i) {
            if (i > 0) out += ", ";
            // A null key, a ** entry, prints as "**"; keys and values are read by the same index.
            out += (n.v.keys[i] ? py(*n.v.keys[i]) : std::string("**")) + ": " + py(n.v.values[i]);
          }
          out += "}";
        } else if constexpr (std::is_same_v<N, A::BinOp>) {
          // Any operator other than BitOr is shown as "?".
          out = "(" + py(n.v.left) + (n.v.op == A::operator_::BitOr ? " | " : " ? ") + py(n.v.right) + ")";
        } else {
          // Any other node falls back to show_expr in angle brackets.
          out = "<" + A::show_expr(e) + ">";
        }
      },
      e.node());
  return out;
}

// ---- Failures ----

// "Failure: msg", "Invalid_argument: msg", or the handler's text for any
// other exception; "" when nothing is raised.
inline std::string failure_of(const std::function<void()>& f) {
  // Failure and Invalid_argument are caught first so each gets its prefix; any other Exn reports
  // its own to_string, and exceptions of other types pass through.
  try {
    f();
  } catch (const orvanekit::common::Failure& e) {
    return "Failure: " + e.message();
  } catch (const orvanekit::common::Invalid_argument& e) {
    return "Invalid_argument: " + e.message();
  } catch (const Exn& e) {
    return e.to_string();
  }
  return "";
}

// ---- JSON ----

inline std::string norm(std::string_view text) { return J::compact_string(J::from_string(text)); }
// Serializes one statement to compact JSON through the AST's own encoder.
inline std::string json_of(const A::stmt& s) { return J::compact_string(A::stmt_to_yojson(s)); }
// Joins the statements with commas inside brackets, the array form pycheck reads.
inline std::string json_of(const std::vector<A::stmt>& ss) {
  std::string out = "[";
  for (std::size_t i = 0; i < ss.size(); ++i) {
    if (i > 0) out += ",";
    out += json_of(ss[i]);
  }
  return out + "]";
}

// ---- Python check ----

inline bool have_python() { return std::system("python3 -c 'import ast' >/dev/null 2>&1") == 0; }

// Runs tests/tools/pycheck.py on the statements; "" when they compile, else
// what the checker printed.
inline std::string pycheck(const std::vector<A::stmt>& stmts, const char* tag) {
  // The tag and process id in the file name keep concurrent test processes from writing to the
  // same file.
  std::string in =
      std::string(::testing::TempDir()) + "conv_pycheck_" + tag + "_" + std::to_string(::getpid()) + ".json";
  std::string err = in + ".err";
  {
    // Closed at the end of this block, so the data is flushed before the script runs.
    std::ofstream f(in, std::ios::binary);
    f << json_of(stmts);
  }
  std::string cmd =
      std::string("python3 '") + ORVANEX_SOURCE_DIR + "/tests/tools/pycheck.py' '" + in + "' 2>'" + err + "'";
  // std::system returns a wait status, so the exit code is taken with WIFEXITED and WEXITSTATUS.
  int rc = std::system(cmd.c_str());
  std::ifstream e(err);
  std::stringstream ss;
  ss << e.rdbuf();
  // Setting CONV_KEEP_PYCHECK leaves the input file in place.
  if (std::getenv("CONV_KEEP_PYCHECK") == nullptr) std::remove(in.c_str());  // kept for a look at the output
  std::remove(err.c_str());
  if (WIFEXITED(rc) && WEXITSTATUS(rc) == 0) return "";
  return "pycheck failed: " + ss.str();
}

}  // namespace conv_test

// ---- Expected JSON, written from the output format itself ----

namespace jx {
// Escapes only quotes, backslashes and newlines; other control characters are copied as they are.
inline std::string q(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}
// Joins with commas and no spaces, matching compact JSON.
inline std::string join(const std::vector<std::string>& xs) {
  std::string out;
  for (std::size_t i = 0; i < xs.size(); ++i) out += (i > 0 ? "," : "") + xs[i];
  return out;
}
// A Name always in the Load context.
inline std::string name(const std::string& id) { return "[\"Name\",{\"id\":" + q(id) + ",\"ctx\":[\"Load\"]}]"; }
// value must already be JSON; kind is always null.
inline std::string cst(const std::string& value) { return "[\"Constant\",{\"value\":" + value + ",\"kind\":null}]"; }
inline std::string int_(long n) { return cst("[\"Int\"," + std::to_string(n) + "]"); }
inline std::string str(const std::string& s) { return cst("[\"String\"," + q(s) + "]"); }
// A Load tuple with an empty dims list.
inline std::string tuple(const std::vector<std::string>& elts) {
  return "[\"Tuple\",{\"elts\":[" + join(elts) + "],\"ctx\":[\"Load\"],\"dims\":[]}]";
}
inline std::string sub(const std::string& value, const std::string& slice) {
  return "[\"Subscript\",{\"value\":" + value + ",\"slice\":" + slice + ",\"ctx\":[\"Load\"]}]";
}
// func is always a Name; each keyword becomes an object with arg and value.
inline std::string call(const std::string& f, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& kws = {}) {
  std::vector<std::string> ks;
  for (const auto& [k, v] : kws) ks.push_back("{\"arg\":" + q(k) + ",\"value\":" + v + "}");
  return "[\"Call\",{\"func\":" + name(f) + ",\"args\":[" + join(args) + "],\"keywords\":[" + join(ks) + "]}]";
}
// Splits the pairs into parallel keys and values arrays, in order.
inline std::string dict(const std::vector<std::pair<std::string, std::string>>& kvs) {
  std::vector<std::string> ks, vs;
  for (const auto& [k, v] : kvs) {
    ks.push_back(k);
    vs.push_back(v);
  }
  return "[\"Dict\",{\"keys\":[" + join(ks) + "],\"values\":[" + join(vs) + "]}]";
}
// A BinOp with BitOr between l and r.
inline std::string bitor_(const std::string& l, const std::string& r) {
  return "[\"BinOp\",{\"left\":" + l + ",\"op\":[\"BitOr\"],\"right\":" + r + "}]";
}
// An assignment with exactly one target and a null type_comment.
inline std::string assign(const std::string& target, const std::string& value) {
  return "[\"Assign\",{\"targets\":[" + target + "],\"value\":" + value + ",\"type_comment\":null}]";
}
// simple is always 1.
inline std::string ann(const std::string& target, const std::string& annot, const std::string& value) {
  return "[\"AnnAssign\",{\"target\":" + target + ",\"annotation\":" + annot + ",\"value\":" + value +
         ",\"simple\":1}]";
}
// An arguments object in which every list is empty and vararg and kwarg are null.
inline const std::string no_args =
    "{\"posonlyargs\":[],\"args\":[],\"vararg\":null,\"kwonlyargs\":[],\"kw_defaults\":[],\"kwarg\":null,"
    "\"defaults\":[]}";
inline std::string classdef(const std::string& n, const std::vector<std::string>& bases,
                            const std::vector<std::string>& body) {
  // Every class gets exactly one decorator, the name dataclass, and no keywords.
  return "[\"ClassDef\",{\"name\":" + q(n) + ",\"bases\":[" + join(bases) + "],\"keywords\":[],\"body\":[" +
         join(body) + "],\"decorator_list\":[" + name("dataclass") + "]}]";
}
// A field is an annotated assignment with a null value.
inline std::string field(const std::string& n, const std::string& annot) { return ann(name(n), annot, "null"); }
inline const std::string pass = "[\"Pass\"]";
// The same shape TypeVarDefinition expects: a = TypeVar("a").
inline std::string typevar(const std::string& n) { return assign(name(n), call("TypeVar", {str(n)})); }
}  // namespace jx
