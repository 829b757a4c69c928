#include "api/tasks/po_res.hpp"

#include <mutex>

#include "api/tasks/mir_instance.hpp"
#include "api/tasks/registration.hpp"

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
    using namespace reg;
    const std::string unit = "Orvanex_api_tasks__PO_res";
    auto seq = [] { return c("Orvanex_api_common.Sequent.t_poly", {tm()}); };
    declare(Dv::alias_decl(unit, "stats", {}, c("Orvanex_api.Stat_time.t")));
    declare(record(unit, "sub_res", {"_tyreg_poly_term"},
                   {{"sub_anchor", c("Orvanex_api.Sub_anchor.t")},
                    {"goal", seq()},
                    {"sub_goals", list(seq())},
                    {"res", c("Util_braxel.Result.t", {c("unit"), c("string")})}}));
    Dv::declare_types<proof_found<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<verified_upto>();
    Dv::declare_types<instance<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<no_proof<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<unsat<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<success<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<error<Dv::P<0>, Dv::P<1>>>();
    declare(Dv::alias_decl(unit, "result", {"_tyreg_poly_a", "_tyreg_poly_term", "_tyreg_poly_ty"},
                           c("Util_braxel.Result.t", {var("a"), c("error", both())})));
    auto fields = [&](Dv::Texpr from) {
      return std::vector<std::pair<std::string, Dv::Texpr>>{
          {"from", std::move(from)},
          {"res", c("result", {c("success", both()), tm(), ty()})},
          {"stats", c("stats")},
          {"report", c("Orvanex_api.In_mem_archive.t", {c("Orvanex_api_report.Report.t")})},
          {"sub_res", list(list(c("sub_res", {tm()})))}};
    };
    declare(record(unit, "shallow_poly", both_params(),
                   fields(c("Orvanex_api_ca_store.Ca_ptr.t", {c("Orvanex_api_common.Proof_obligation.t_poly", both())}))));
    declare(record(unit, "full_poly", both_params(), fields(c("Orvanex_api_common.Proof_obligation.t_poly", both()))));
    declare(Dv::alias_decl(unit, "Shallow.t", {}, c("shallow_poly", mir_args())));
    declare(Dv::alias_decl(unit, "full.t", {}, c("full_poly", mir_args())));
  });
}

}  // namespace orvanex::api::tasks::PO_res
