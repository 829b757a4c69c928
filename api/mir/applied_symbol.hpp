// MIR applied symbols: the common applied-symbol record at MIR types, with a
// hash of the symbol's identifier and its type arguments.
#pragma once

#include <string>

#include "api/common/applied_symbol.hpp"
#include "api/mir/type.hpp"

namespace orvanex::api::mir::Applied_symbol {

using namespace ::orvanex::api::common::Applied_symbol;  // the companions of t_poly
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

using t = ::orvanex::api::common::Applied_symbol::t_poly<Type::t>;

ORVANEKIT_DERIVE_CODEC_T(t)

// All fields in order; types by Type.compare / Type.equal.
int compare(const t& a, const t& b);
bool equal(const t& a, const t& b);

// "(@[%a : %a@])": the identifier in full and the type of this use.
extern void (*pp_ref)(Formatter&, const t&);
inline void pp(Formatter& f, const t& s) { pp_ref(f, s); }
std::string show(const t& s);

// combine2 (Uid.hash of the symbol) (hash_list Type.hash of the type arguments).
std::int64_t hash(const t& s);

void init();

}  // namespace orvanex::api::mir::Applied_symbol
