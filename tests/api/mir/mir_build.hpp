// Building MIR types and terms in memory for the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/base/const.hpp"
#include "api/base/uid.hpp"
#include "api/mir/cons_table.hpp"
#include "api/mir/mir.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"

namespace mir_test {

namespace Ty = orvanex::api::mir::Type;
namespace Tm = orvanex::api::mir::Term;
namespace TV = orvanex::api::Ty_view;
namespace Uid = orvanex::api::Uid;
namespace Cst = orvanex::api::Const;
namespace Cm = orvanex::api::common;


// A negative id, the default -1, gives a persistent uid for the name; an id of zero or more gives
// a generative one carrying that id, so uid("x") and uid("x", 0) are built differently.
inline Uid::t uid(const std::string& name, std::int64_t id = -1) {
  return id < 0 ? Uid::persistent(name) : Uid::generative(name, id);
}

// Each type helper wraps one view alternative and has Ty::make build it in state st; argument
// lists are moved in, and tcon with no arguments gives a nullary constructor such as "int".
inline Ty::t tcon(const Ty::state& st, const std::string& name, std::vector<Ty::t> args = {}) {
  return Ty::make(st, Ty::view{TV::Constr<Ty::unit, Ty::var, Ty::t>{uid(name), std::move(args)}});
}
inline Ty::t tvar(const Ty::state& st, const std::string& name) {
  return Ty::make(st, Ty::view{TV::Var<Ty::unit, Ty::var, Ty::t>{uid(name)}});
}
// The arrow's first field is filled with a plain Ty::unit{}.
inline Ty::t tarrow(const Ty::state& st, Ty::t a, Ty::t r) {
  return Ty::make(st, Ty::view{TV::Arrow<Ty::unit, Ty::var, Ty::t>{Ty::unit{}, std::move(a), std::move(r)}});
}
inline Ty::t ttuple(const Ty::state& st, std::vector<Ty::t> ts) {
  return Ty::make(st, Ty::view{TV::Tuple<Ty::unit, Ty::var, Ty::t>{std::move(ts)}});
}

// The schema has no bound variables and type ty; ty is also passed as the applied type, so the
// instance matches the schema.
inline Cm::Applied_symbol::t_poly<Ty::t> sym(const Uid::t& id, Ty::t ty, std::vector<Ty::t> args = {}) {
  return Cm::Applied_symbol::t_poly<Ty::t>{Cm::Typed_symbol::t_poly<Ty::t>{id, Cm::Type_schema::t_poly<Ty::t>{{}, ty}},
                                           std::move(args), ty};
}

// Each term helper makes one view alternative in st with the given ty, which is not derived from
// the parts; here n becomes a big integer through mpz_class.
inline Tm::t zconst(const Tm::state& st, long n, const Ty::t& ty) {
  return Tm::make(st, Tm::V::view{Tm::V::Const{Cst::t{Cst::Const_z{mpz_class(n)}}}}, ty);
}
inline Tm::t fconst(const Tm::state& st, double x, const Ty::t& ty) {
  return Tm::make(st, Tm::V::view{Tm::V::Const{Cst::t{Cst::Const_float{x}}}}, ty);
}
// ty is stored both in the variable itself and as the term's type.
inline Tm::t var(const Tm::state& st, const Uid::t& id, const Ty::t& ty) {
  return Tm::make(st, Tm::V::view{Tm::V::Var{Cm::Var::t_poly<Ty::t>{id, ty}}}, ty);
}
inline Tm::t tuple(const Tm::state& st, std::vector<Tm::t> l, const Ty::t& ty) {
  return Tm::make(st, Tm::V::view{Tm::V::Tuple{std::move(l)}}, ty);
}
// The constructor symbol takes the whole term's type ty, and the last optional field is left
// empty.
inline Tm::t construct(const Tm::state& st, const Uid::t& c, std::vector<Tm::t> args, const Ty::t& ty) {
  return Tm::make(st, Tm::V::view{Tm::V::Construct{sym(c, ty), std::move(args), std::nullopt}}, ty);
}

// Initialises every MIR module before a suite's first test (a fixture, not a global environment, so that tests of
// other modules in the same executable start from their own start-up alone).
struct Mir_suite : ::testing::Test {
  // Runs once before the suite's first test, not before each test.
  static void SetUpTestSuite() { orvanex::api::mir::init(); }
};

}  // namespace mir_test
