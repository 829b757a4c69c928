/*
 * Holds the out-of-line half of the decomposition task and result. It registers their types and
 * MIR instances once, supplies the error codec and printers, and builds the two type expressions
 * that the result forms use for fields whose C++ types do not name their registered type. It ends
 * with explicit instantiations of the four Mir_instance classes that the headers declare extern,
 * so their code is emitted in this translation unit.
 */
#include <mutex>

#include "api/tasks/decomp_res.hpp"
#include "api/tasks/decomp_task.hpp"

namespace orvanex::api::tasks {

// ---- Decomposition task ----

namespace Decomp_task {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    // P<0> and P<1> fill the term and ty parameters, so the generic forms are declared once rather
    // than per concrete type.
    Dv::declare_types<decomp_poly<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
    // The two MIR instances are declared after the generic types they apply.
    Mir::decomp_instance::declare();
    Mir::instance::declare();
  });
}

}  // namespace Decomp_task

// ---- Decomposition result ----

namespace Decomp_res {

namespace Dv = orvanekit::derive;

// These go through the generic derive walkers driven by describe(error). Decoding therefore
// follows the rules noted in the header: constructor 0, with extra arguments ignored.
Immediate error_to_braxel(Encoder& e, const error& x) { return Dv::to_braxel(e, x); }
error error_of_braxel(Decoder& d, Offset o) { return Dv::of_braxel<error>(d, o); }
void pp_error(Formatter& f, const error& x) { Dv::pp(f, x); }
std::string show_error(const error& x) { return Dv::show(x); }

namespace detail {

// type_texpr receives owner, the info of the form being described, so the request's parameters are
// those of shallow_poly.
Dv::Texpr request_ptr_texpr(const Dv::Info& owner) {
  return Dv::tcstor("Orvanex_api_ca_store.Ca_ptr.t",
                    {Dv::type_texpr<Decomp_task::decomp_poly<Dv::P<0>, Dv::P<1>>>(owner)});
}

Dv::Texpr res_texpr(const Dv::Info& owner) {
  // "result" here is the unqualified alias that this unit's init declares, applied to success.
  return Dv::tcstor("result", {Dv::type_texpr<success<Dv::P<0>, Dv::P<1>>>(owner)});
}

}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The unit string must equal the one in this header's describe calls, otherwise the
    // declarations and the descriptions name different modules.
    const std::string unit = "Orvanex_api_tasks__Decomp_res";
    Dv::declare_types<success<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<error>();
    // The result alias takes one type variable and expands to Util_braxel.Result.t of that
    // variable with error as its error side.
    Dv::declare({Dv::alias_decl(unit, "result", {"_tyreg_poly_a"},
                                Dv::tcstor("Util_braxel.Result.t", {Dv::tvar("_tyreg_poly_a"), Dv::tcstor("error")}))});
    Dv::declare_types<shallow_poly<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<full_poly<Dv::P<0>, Dv::P<1>>>();
    Shallow::instance::declare();
    Full::instance::declare();
  });
}

}  // namespace Decomp_res

// These four explicit instantiations correspond to the extern declarations in decomp_task.hpp and
// decomp_res.hpp.
template class Mir_instance<Decomp_task::decomp_poly, Decomp_task::Mir::decomp_module>;
template class Mir_instance<Decomp_task::t_poly, Decomp_task::Mir::this_module>;
template class Mir_instance<Decomp_res::shallow_poly, Decomp_res::Shallow::this_module>;
template class Mir_instance<Decomp_res::full_poly, Decomp_res::Full::this_module>;

}  // namespace orvanex::api::tasks
