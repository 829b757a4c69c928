// Named companions of the records of this library.
//
// Each record is a class template over its parameters (`term` before `ty`)
// with a description (kit/derive/desc.hpp); the kit's companion groups
// (kit/derive/companions.hpp) publish the generic walkers under the companion
// names, taking one function per parameter first.  Only the companions a
// record has are declared for it:
//
//   ORVANEKIT_DERIVE_POLY_PP(N, Tmpl, pp_x, show_x)      printer and to-string
//   ORVANEKIT_DERIVE_POLY_MAP(N, Tmpl, map_x, iter_x)    map and iteration
//   ORVANEKIT_DERIVE_POLY_EQ(N, Tmpl, equal_x)           equality
//   ORVANEKIT_DERIVE_POLY_CMP(N, Tmpl, compare_x)        order
//   ORVANEKIT_DERIVE_POLY_BRAXEL(N, Tmpl, x_to_braxel, x_of_braxel)
// with N the number of parameters (1 or 2).
#pragma once

#include <string>

#include "kit/derive/derive.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::common {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// Renders a printer into a fresh formatter (margin 78, maximum indentation 68).
using orvanekit::pp::render;

}  // namespace orvanex::api::common
