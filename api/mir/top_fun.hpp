// Top-level functions: parameters (MIR variables) and a body (a MIR term).
// Braxel: the array [parameters; body], the body written first.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "api/mir/term.hpp"
#include "api/mir/var.hpp"

namespace orvanex::api::mir::Top_fun {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

using t = std::pair<std::vector<Var::t>, Term::t>;

// Parameters by identifier (same length required), then the bodies.
bool equal(const t& a, const t& b);

ORVANEKIT_DERIVE_CODEC_T(t)

// ([x; y], body)
void pp(Formatter& f, const t& x);
std::string show(const t& x);

void init();

}  // namespace orvanex::api::mir::Top_fun
