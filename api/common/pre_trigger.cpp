/*
 * Registers Pre_trigger's t_poly once, after As_trigger.
 */
#include "api/common/pre_trigger.hpp"

#include <mutex>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Pre_trigger {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    As_trigger::init();
    namespace Dv = orvanekit::derive;
    // Declared by hand as an alias of the tuple of the term variable and As_trigger.t, because
    // t_poly is a std::pair alias and has no description.
    Dv::declare({Dv::alias_decl("Orvanex_api_common__Pre_trigger", "t_poly", {"_tyreg_poly_term"},
                              Dv::ttuple({Dv::tvar("_tyreg_poly_term"), Dv::tcstor("Orvanex_api.As_trigger.t")}))});
  });
}

}  // namespace orvanex::api::common::Pre_trigger
