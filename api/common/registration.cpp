#include "api/common/registration.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/common/exn.hpp"

namespace orvanex::api::common::registration {

namespace D = orvanekit::derive;

void set_field(D::Decl& d, std::string_view label, D::Texpr e) {
  auto* fields = std::get_if<std::vector<std::pair<std::string, D::Texpr>>>(&d.def);
  if (fields)
    for (auto& [l, t] : *fields)
      if (l == label) {
        t = std::move(e);
        return;
      }
  orvanekit::common::fail("registration: no field " + std::string(label) + " in " + d.name);
}

D::Texpr triggers() { return D::tcstor("list", {D::tcstor("Pre_trigger.t_poly", {D::tvar("_tyreg_poly_term")})}); }

}  // namespace orvanex::api::common::registration
