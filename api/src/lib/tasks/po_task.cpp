/*
 * Gives the proof-obligation task its MIR-level printer and Braxel codec by passing the MIR term
 * and type walkers to the generic t_poly operations. It also registers the task's record type and
 * its Mir.t alias under one unit name, once.
 */
#include "api/src/lib/tasks/po_task.hpp"

#include <mutex>

#include "api/src/lib/tasks/registration.hpp"

namespace orvanex::api::tasks::PO_task {

namespace Mir {
// show renders through pp, so the printed text and the shown string always match.
void pp(S::Formatter& f, const t& x) { pp_t_poly(mir::Term::pp, mir::Type::pp, f, x); }
std::string show(const t& x) {
  return S::render([&](S::Formatter& f) { pp(f, x); });
}
S::Immediate to_braxel(S::Encoder& e, const t& x) { return t_poly_to_braxel(mir::Term::to_braxel, mir::Type::to_braxel, e, x); }
t of_braxel(S::Decoder& d, S::Offset o) { return t_poly_of_braxel(mir::Term::of_braxel, mir::Type::of_braxel, d, o); }
}  // namespace Mir

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace reg;
    const std::string unit = "Orvanex_api_tasks__PO_task";
    // The fields db and po are polymorphic records that take both() as their arguments, while
    // from_sym and count are a plain string and int.
    declare(record(unit, "t_poly", both_params(),
                   {{"from_sym", c("string")},
                    {"count", c("int")},
                    {"db", c("Orvanex_api_common.Db_ser.t_poly", both())},
                    {"po", c("Orvanex_api_common.Proof_obligation.t_poly", both())}}));
    // Mir.t has no parameters of its own. It is t_poly applied to mir_args().
    declare(Dv::alias_decl(unit, "Mir.t", {}, c("t_poly", mir_args())));
  });
}

}  // namespace orvanex::api::tasks::PO_task
