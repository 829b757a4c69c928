#include "api/tasks/po_res.hpp"

#include <mutex>

#include "api/tasks/mir_instance.hpp"

namespace orvanex::api::tasks::PO_res {

namespace Dv = orvanekit::derive;

S::Immediate verified_upto_to_braxel(S::Encoder& e, const verified_upto& x) { return Dv::to_braxel(e, x); }
verified_upto verified_upto_of_braxel(S::Decoder& d, S::Offset o) { return Dv::of_braxel<verified_upto>(d, o); }
void pp_verified_upto(S::Formatter& f, const verified_upto& x) { Dv::pp(f, x); }
std::string show_verified_upto(const verified_upto& x) { return Dv::show(x); }

namespace Shallow {
ORVANEX_TASKS_MIR_INSTANCE(pp_shallow_poly, shallow_poly_to_braxel, shallow_poly_of_braxel)
}  // namespace Shallow

namespace Full {
ORVANEX_TASKS_MIR_INSTANCE(pp_full_poly, full_poly_to_braxel, full_poly_of_braxel)
}  // namespace Full

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    using Dv::P;
    using Dv::tcstor;
    const std::string unit = "Orvanex_api_tasks__PO_res";
    const auto term = Dv::tvar("_tyreg_poly_term");
    const auto ty = Dv::tvar("_tyreg_poly_ty");
    const auto seq = tcstor("Orvanex_api_common.Sequent.t_poly", {term});
    Dv::declare({Dv::alias_decl(unit, "stats", {}, tcstor("Orvanex_api.Stat_time.t"))});
    Dv::Decl sub_res_d{unit, "sub_res", {"_tyreg_poly_term"}, {}, false};
    sub_res_d.def = std::vector<std::pair<std::string, Dv::Texpr>>{
        {"sub_anchor", tcstor("Orvanex_api.Sub_anchor.t")},
        {"goal", seq},
        {"sub_goals", tcstor("list", {seq})},
        {"res", tcstor("Util_braxel.Result.t", {tcstor("unit"), tcstor("string")})}};
    Dv::declare({std::move(sub_res_d)});
    Dv::declare_types<proof_found<P<0>, P<1>>>();
    Dv::declare_types<verified_upto>();
    Dv::declare_types<instance<P<0>, P<1>>>();
    Dv::declare_types<no_proof<P<0>, P<1>>>();
    Dv::declare_types<unsat<P<0>, P<1>>>();
    Dv::declare_types<success<P<0>, P<1>>>();
    Dv::declare_types<error<P<0>, P<1>>>();
    Dv::declare({Dv::alias_decl(unit, "result", {"_tyreg_poly_a", "_tyreg_poly_term", "_tyreg_poly_ty"},
                                tcstor("Util_braxel.Result.t",
                                       {Dv::tvar("_tyreg_poly_a"), tcstor("error", {term, ty})}))});
    auto poly = [&](std::string name, Dv::Texpr from) {
      Dv::Decl d{unit, std::move(name), {"_tyreg_poly_term", "_tyreg_poly_ty"}, {}, false};
      d.def = std::vector<std::pair<std::string, Dv::Texpr>>{
          {"from", std::move(from)},
          {"res", tcstor("result", {tcstor("success", {term, ty}), term, ty})},
          {"stats", tcstor("stats")},
          {"report", tcstor("Orvanex_api.In_mem_archive.t", {tcstor("Orvanex_api_report.Report.t")})},
          {"sub_res", tcstor("list", {tcstor("list", {tcstor("sub_res", {term})})})}};
      Dv::declare({std::move(d)});
    };
    const auto po = tcstor("Orvanex_api_common.Proof_obligation.t_poly", {term, ty});
    poly("shallow_poly", tcstor("Orvanex_api_ca_store.Ca_ptr.t", {po}));
    poly("full_poly", po);
    declare_mir_instance(unit, "Shallow.t", "shallow_poly");
    declare_mir_instance(unit, "full.t", "full_poly");
  });
}

}  // namespace orvanex::api::tasks::PO_res
