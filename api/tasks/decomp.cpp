#include <mutex>

#include "api/tasks/decomp_res.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/mir_instance.hpp"

namespace orvanex::api::tasks {

// ---- Decomposition task ----

namespace Decomp_task {

namespace Mir {
void pp_decomp(orvanekit::pp::Formatter& f, const decomp& x) { pp_decomp_poly(mir::Term::pp, mir::Type::pp, f, x); }
std::string show_decomp(const decomp& x) { return show_decomp_poly(mir::Term::pp, mir::Type::pp, x); }
orvanekit::derive::Immediate decomp_to_braxel(orvanekit::derive::Encoder& e, const decomp& x) {
  return decomp_poly_to_braxel(mir::Term::to_braxel, mir::Type::to_braxel, e, x);
}
decomp decomp_of_braxel(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o) {
  return decomp_poly_of_braxel(mir::Term::of_braxel, mir::Type::of_braxel, d, o);
}
ORVANEX_TASKS_MIR_INSTANCE(pp_t_poly, t_poly_to_braxel, t_poly_of_braxel)
}  // namespace Mir

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Dv::declare_types<decomp_poly<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
    declare_mir_instance("Orvanex_api_tasks__Decomp_task", "Mir.decomp", "decomp_poly");
    declare_mir_instance("Orvanex_api_tasks__Decomp_task", "Mir.t", "t_poly");
  });
}

}  // namespace Decomp_task

// ---- Decomposition result ----

namespace Decomp_res {

namespace Dv = orvanekit::derive;

Immediate error_to_braxel(Encoder& e, const error& x) { return Dv::to_braxel(e, x); }
error error_of_braxel(Decoder& d, Offset o) { return Dv::of_braxel<error>(d, o); }
void pp_error(Formatter& f, const error& x) { Dv::pp(f, x); }
std::string show_error(const error& x) { return Dv::show(x); }

namespace detail {

Dv::Texpr request_ptr_texpr(const Dv::Info& owner) {
  return Dv::tcstor("Orvanex_api_ca_store.Ca_ptr.t",
                    {Dv::type_texpr<Decomp_task::decomp_poly<Dv::P<0>, Dv::P<1>>>(owner)});
}

Dv::Texpr res_texpr(const Dv::Info& owner) {
  return Dv::tcstor("result", {Dv::type_texpr<success<Dv::P<0>, Dv::P<1>>>(owner)});
}

}  // namespace detail

namespace Shallow {
ORVANEX_TASKS_MIR_INSTANCE(pp_shallow_poly, shallow_poly_to_braxel, shallow_poly_of_braxel)
}  // namespace Shallow

namespace Full {
ORVANEX_TASKS_MIR_INSTANCE(pp_full_poly, full_poly_to_braxel, full_poly_of_braxel)
}  // namespace Full

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string unit = "Orvanex_api_tasks__Decomp_res";
    Dv::declare_types<success<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<error>();
    Dv::declare({Dv::alias_decl(unit, "result", {"_tyreg_poly_a"},
                                Dv::tcstor("Util_braxel.Result.t", {Dv::tvar("_tyreg_poly_a"), Dv::tcstor("error")}))});
    Dv::declare_types<shallow_poly<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<full_poly<Dv::P<0>, Dv::P<1>>>();
    declare_mir_instance(unit, "Shallow.t", "shallow_poly");
    declare_mir_instance(unit, "Full.t", "full_poly");
  });
}

}  // namespace Decomp_res

}  // namespace orvanex::api::tasks
