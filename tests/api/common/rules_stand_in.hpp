// Small values of the rule vocabulary over the stand-in term and type
// (integers and strings).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/base/const.hpp"
#include "api/base/uid.hpp"
#include "api/common/fo_pattern.hpp"
#include "api/common/pattern_head.hpp"
#include "api/common/rules_init.hpp"
#include "tests/api/common/stand_in.hpp"

namespace rules {

using namespace stand_in;
namespace C = orvanex::api::common;
namespace Uid = orvanex::api::Uid;
namespace FO = orvanex::api::common::Fo_pattern;
namespace PH = orvanex::api::common::Pattern_head;

using Pat = FO::t_poly<ty>;
using View = FO::view<Pat, ty>;
using Head = PH::t_poly<ty>;
using App = C::Applied_symbol::t_poly<ty>;
using Sym = C::Typed_symbol::t_poly<ty>;
using Schema = C::Type_schema::t_poly<ty>;
using Var = C::Var::t_poly<ty>;

// Every pattern built by var uses this one identifier, so two variables made here differ only in
// their type.
inline Uid::t X() { return Uid::generative("x", 1); }
inline Uid::t F() { return Uid::generative("f", 3); }
// Persistent identifiers are keyed by their name alone; app uses them for symbol names, and the
// tactic tests use them for basis entries.
inline Uid::t P(const char* name) { return Uid::persistent(name); }

// The schema has no parameters and its type is t, the same t that is given as the type of the use,
// and the argument list is empty.
inline App app(const char* name, ty t) { return App{Sym{P(name), Schema{{}, t}}, {}, t}; }

// The default type "int" matches what var and apply use, so patterns built with defaults agree on
// their type.
inline Pat any(ty t = "int") { return Pat{FO::FO_any{}, std::move(t)}; }
// Boolean patterns always carry the type "bool", whatever their value.
inline Pat boolean(bool b) { return Pat{FO::FO_bool{b}, "bool"}; }
// The type t is stored twice: once in the Var and once as the type of the pattern.
inline Pat var(ty t = "int") { return Pat{FO::FO_var<ty>{Var{X(), t}}, t}; }
// The function name becomes a persistent symbol through app, so the symbol's schema type, the type
// of the use and the type of the pattern are all t.
inline Pat apply(const char* f, std::vector<Pat> args, ty t = "int") {
  return Pat{FO::FO_app<Pat, ty>{app(f, t), std::move(args)}, std::move(t)};
}

// Reads back with the stand-in type reader.
inline Pat read_pat(Dec::t& d, Dec::offset o) { return FO::t_poly_of_braxel(r_ty, d, o); }
inline orvanekit::braxel::Immediate::t write_pat(Enc::t& e, const Pat& p) { return FO::t_poly_to_braxel(w_ty, e, p); }
inline std::string show_pat(const Pat& p) { return FO::show_t_poly(pp_ty, p); }
// Types are compared with eq_ty, which is plain string equality.
inline bool eq_pat(const Pat& a, const Pat& b) { return FO::equal_t_poly(eq_ty, a, b); }

}  // namespace rules
