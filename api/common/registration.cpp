/*
 * Helpers that edit or build type expressions for registrations adjusted by hand.
 */
#include "api/common/registration.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/common/exn.hpp"

namespace orvanex::api::common::registration {

namespace Dv = orvanekit::derive;

void set_field(Dv::Decl& d, std::string_view label, Dv::Texpr e) {
  // Only a record declaration holds a field list; for any other def, fields is null and control
  // falls through to fail.
  auto* fields = std::get_if<std::vector<std::pair<std::string, Dv::Texpr>>>(&d.def);
  if (fields)
    for (auto& [l, t] : *fields)
      if (l == label) {
        // Only the first field carrying this label is replaced.
        t = std::move(e);
        return;
      }
  // Reached when the label is missing or d is not a record; the message names both the label and
  // the declaration.
  orvanekit::common::fail("registration: no field " + std::string(label) + " in " + d.name);
}

Dv::Texpr triggers() { return Dv::tcstor("list", {Dv::tcstor("Pre_trigger.t_poly", {Dv::tvar("_tyreg_poly_term")})}); }

}  // namespace orvanex::api::common::registration
