/*
 * Registers the rule-spec record type once, after the definition and pre-trigger modules it
 * embeds.
 */
#include "api/common/rule_specs.hpp"

#include <mutex>

#include "api/common/registration.hpp"

namespace orvanex::api::common::Rule_spec {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Fun_def::init();
    Pre_trigger::init();
    namespace Dv = orvanekit::derive;
    Dv::Decl d = Dv::decl_of<t_poly<Dv::P<0>, Dv::P<1>>>();
    // The rule_spec_triggers field is adjusted through the registration helpers on the derived
    // declaration, so this must happen before declare.
    registration::set_field(d, "rule_spec_triggers", registration::triggers());
    Dv::declare({std::move(d)});
  });
}

}  // namespace orvanex::api::common::Rule_spec
