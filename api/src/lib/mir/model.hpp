// MIR models: the model record at MIR terms and types, payload of the "mir.model"
// artifact kind.
#pragma once

#include <string>

#include "api/src/lib/common/model.hpp"
#include "api/src/lib/mir/term.hpp"
#include "api/src/lib/mir/type.hpp"

namespace orvanex::api::mir::Model {

using namespace ::orvanex::api::common::Model;  // the polymorphic companions
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

using t = ::orvanex::api::common::Model::t_poly<Term::t, Type::t>;

extern orvanekit::derive::Writer_cell<t> to_braxel_ref;
extern orvanekit::derive::Reader_cell<t> of_braxel_ref;
inline Immediate to_braxel(Encoder& e, const t& x) { return to_braxel_ref(e, x); }
inline t of_braxel(Decoder& d, Offset o) { return of_braxel_ref(d, o); }

void pp(Formatter& f, const t& x);
std::string show(const t& x);

void init();

}  // namespace orvanex::api::mir::Model
