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

extern orvanekit::derive::Writer_cell<t> to_braxel_ref;
extern orvanekit::derive::Reader_cell<t> of_braxel_ref;
inline Immediate to_braxel(Encoder& e, const t& x) { return to_braxel_ref(e, x); }
inline t of_braxel(Decoder& d, Offset o) { return of_braxel_ref(d, o); }

void pp(Formatter& f, const t& x);
std::string show(const t& x);
// Hypotheses, then conclusions, term by term with Term.equal.
bool equal(const t& a, const t& b);

void init();

}  // namespace orvanex::api::mir::Sequent
