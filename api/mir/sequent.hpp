// MIR sequents: hypotheses and conclusions over MIR terms.
#pragma once

#include <string>

#include "api/common/sequent.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"

namespace orvanex::api::mir::Sequent {

using namespace ::orvanex::api::common::Sequent;  // the polymorphic companions
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

using t = ::orvanex::api::common::Sequent::t_poly<Term::t>;

ORVANEKIT_DERIVE_CODEC_T(t)

void pp(Formatter& f, const t& x);
std::string show(const t& x);
// Hypotheses, then conclusions, term by term with Term.equal.
bool equal(const t& a, const t& b);

void init();

}  // namespace orvanex::api::mir::Sequent
