// The values of the committed fixtures (tests/fixtures/records, written by
// tests/tools/fixture_records.py), built again in C++.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/base/builtin.hpp"
#include "api/base/uid.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/model.hpp"
#include "api/common/region.hpp"
#include "api/common/rule_specs.hpp"
#include "api/common/sequent.hpp"
#include "api/common/theorem.hpp"
#include "api/common/verify.hpp"
#include "tests/api/common/stand_in.hpp"
#include "tests/support/support.hpp"

namespace fixtures {

using namespace stand_in;
namespace C = orvanex::api::common;
namespace Uid = orvanex::api::Uid;
namespace AT = orvanex::api::As_trigger;

// Loads a committed record fixture by name from tests/fixtures/records, adding the .bin suffix.
inline std::string read(const std::string& name) { return orvanex_test::source_file("tests/fixtures/records/" + name + ".bin"); }

using Var = C::Var::t_poly<ty>;
using Schema = C::Type_schema::t_poly<ty>;
using Sym = C::Typed_symbol::t_poly<ty>;
using App = C::Applied_symbol::t_poly<ty>;
using Hints = C::Hints::t_poly<term, ty>;
using Def = C::Fun_def::t_poly<term, ty>;
using Model = C::Model::t_poly<term, ty>;
using Meta = C::Region::meta<term>;
using Region = C::Region::t_poly<term, ty>;
using Trig = C::Pre_trigger::t_poly<term>;

// Shared uids: f and x are generative with ids 3 and 1, a and b persistent; fixture bytes depend
// on these exact kinds and ids.
inline Uid::t F() { return Uid::generative("f", 3); }
inline Uid::t X() { return Uid::generative("x", 1); }
inline Uid::t A() { return Uid::persistent("a"); }
inline Uid::t B() { return Uid::persistent("b"); }

// Hints with every field empty and the no-validate strategy.
inline Hints no_hints() {
  return Hints{C::Hints::VS_no_validate<term, ty>{}, std::nullopt, {}, {}, std::nullopt, std::nullopt, std::nullopt};
}
// Hints with all seven fields set, so the fixture covers each option and list.
inline Hints full_hints() {
  return Hints{C::Hints::VS_validate<term, ty>{std::make_pair(std::vector<Var>{Var{X(), "int"}}, term{20})},
               3,
               {A(), B()},
               {F()},
               60,
               C::Admission::t{{"n"}, F()},
               30};
}
// A schema with one type parameter a and type "a -> a".
inline Schema schema() { return Schema{{A()}, "a -> a"}; }
inline Def def() { return Def{F(), schema(), {Var{X(), "int"}}, 7, std::nullopt, C::Fun_def::Fun_defined{false, true}, no_hints()}; }
// The fullest definition: two arguments, body 8, a three-uid clique, a builtin kind and full
// hints.
inline Def def_full() {
  // The builtin's uid is made with the builtin's own data, not as persistent or generative.
  orvanex::api::Builtin::Fun::t plus{Uid::make("+", Uid::Builtin{orvanex::api::Builtin_data::Logic_core{"plus"}}),
                                     orvanex::api::Builtin_data::Logic_core{"plus"}, true, true, false};
  return Def{F(), schema(), {Var{X(), "int"}, Var{A(), "a"}}, 8, orvanex::api::Clique::t{B(), F(), A()},
             C::Fun_def::Fun_builtin{plus}, full_hints()};
}
// A constant symbol: no type arguments and an empty parameter list.
inline App app_c() { return App{Sym{Uid::generative("c", 5), Schema{{}, "int"}}, {}, "int"}; }
inline App app_g() { return App{Sym{Uid::persistent("g"), Schema{{A()}, "a -> a"}}, {"int"}, "int -> int"}; }
// Two constants share one symbol, so the model keeps duplicate keys; g's interpretation has two
// cases and default -1.
inline Model model() {
  Model m;
  m.tys = {{"color", C::Model::Ty_finite<term, ty>{{1, 2}}}, {"nat", C::Model::Ty_alias_unit<term, ty>{"int"}}};
  m.consts = {{app_c(), 42}, {app_c(), 43}};
  m.funs = {{app_g(), C::Model::fi<term, ty>{{Var{X(), "int"}}, "int", {{{1}, 10}, {{2}, 20}}, -1}}};
  m.representable = true;
  m.completed = false;
  m.ty_subst = {{A(), "int"}};
  return m;
}
// One of each metadata kind: nested maps, a term, strings, a list with null, an int, a rational
// and a bool.
inline Meta meta() {
  namespace R = C::Region;
  using orvanex::api::Util_braxel::Q::make;
  return R::Assoc<term>{{
      {"model", R::Assoc<term>{{{"x", R::Term<term>{1}}}}},
      {"model_eval", R::Term<term>{2}},
      {"str", R::Assoc<term>{{{"invariant", R::String{"x > 0"}},
                              {"constraints", R::List<term>{{R::String{"a"}, R::Null{}}}}}}},
      {"n", R::Int{mpz_class(-5)}},
      {"q", R::Real{orvanex::api::Util_braxel::Q::t{mpz_class(1), mpz_class(2)}}},
      {"b", R::Bool{true}},
  }};
}
// The three regions cover each status: feasible with a model, failed with a reason, and unknown.
inline Region region_feasible() { return Region{{100, 101}, 102, {{"k", meta()}}, C::Region::Feasible<term, ty>{model()}}; }
inline Region region_failed() { return Region{{}, 103, {}, C::Region::Feasibility_check_failed{"timeout"}}; }
inline Region region_unknown() {
  // Duplicate key k with different values is kept as two entries.
  return Region{{104}, 105, {{"k", C::Region::Null{}}, {"k", C::Region::Term<term>{106}}}, C::Region::Unknown{}};
}
// One trigger for each As_trigger kind, with terms 4 to 7.
inline std::vector<Trig> triggers() {
  return {Trig{4, AT::Trig_named{2}}, Trig{5, AT::Trig_anon{}}, Trig{6, AT::Trig_rw{}}, Trig{7, AT::Trig_none{}}};
}

}  // namespace fixtures
