// Registration helpers of this library.
#pragma once

#include <string_view>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::registration {

// Replaces the type expression of one field of a record declaration (for a
// field whose C++ type spells out an alias: "Pre_trigger.t_poly" is a pair).
void set_field(orvanekit::derive::Decl& d, std::string_view label, orvanekit::derive::Texpr e);

// "'_tyreg_poly_term Pre_trigger.t_poly list"
orvanekit::derive::Texpr triggers();

}  // namespace orvanex::api::common::registration
