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

S::Immediate error_to_braxel(S::Encoder& e, const error& x) { return orvanekit::derive::to_braxel(e, x); }
error error_of_braxel(S::Decoder& d, S::Offset o) { return orvanekit::derive::of_braxel<error>(d, o); }
void pp_error(S::Formatter& f, const error& x) { orvanekit::derive::pp(f, x); }
std::string show_error(const error& x) { return orvanekit::derive::show(x); }

namespace Shallow {
ORVANEX_TASKS_MIR_INSTANCE(pp_shallow_poly, shallow_poly_to_braxel, shallow_poly_of_braxel)
}  // namespace Shallow

namespace Full {
ORVANEX_TASKS_MIR_INSTANCE(pp_full_poly, full_poly_to_braxel, full_poly_of_braxel)
}  // namespace Full

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    using Dv::tcstor;
    const std::string unit = "Orvanex_api_tasks__Decomp_res";
    const auto term = Dv::tvar("_tyreg_poly_term");
    const auto ty = Dv::tvar("_tyreg_poly_ty");
    Dv::declare_types<success<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<error>();
    Dv::declare({Dv::alias_decl(unit, "result", {"_tyreg_poly_a"},
                                tcstor("Util_braxel.Result.t", {Dv::tvar("_tyreg_poly_a"), tcstor("error")}))});
    auto poly = [&](std::string name, Dv::Texpr from) {
      Dv::Decl d{unit, std::move(name), {"_tyreg_poly_term", "_tyreg_poly_ty"}, {}, false};
      d.def = std::vector<std::pair<std::string, Dv::Texpr>>{
          {"from", std::move(from)},
          {"res", tcstor("result", {tcstor("success", {term, ty})})},
          {"stats", tcstor("Orvanex_api.Stat_time.t")},
          {"report", tcstor("Orvanex_api.In_mem_archive.t", {tcstor("Orvanex_api_report.Report.t")})}};
      Dv::declare({std::move(d)});
    };
    const auto request = tcstor("Decomp_task.decomp_poly", {term, ty});
    poly("shallow_poly", tcstor("Orvanex_api_ca_store.Ca_ptr.t", {request}));
    poly("full_poly", request);
    declare_mir_instance(unit, "Shallow.t", "shallow_poly");
    declare_mir_instance(unit, "Full.t", "full_poly");
  });
}

}  // namespace Decomp_res

}  // namespace orvanex::api::tasks
