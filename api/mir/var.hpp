// MIR variables: the common variable record at MIR types.  Equality, order
// and hash look at the identifier alone.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "api/common/var.hpp"
#include "api/mir/keyed.hpp"
#include "api/mir/type.hpp"

namespace orvanex::api::mir::Var {

using namespace ::orvanex::api::common::Var;  // the companions of t_poly
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

using t = ::orvanex::api::common::Var::t_poly<Type::t>;

ORVANEKIT_DERIVE_CODEC_T(t)

// { id = x/3; ty = ... } with the type's printed form.
void pp(Formatter& f, const t& v);
std::string show(const t& v);
bool equal(const t& a, const t& b);
int compare(const t& a, const t& b);
std::int64_t hash(const t& v);

using Hasher = Keyed::Hasher<t, &hash>;
using Equal = Keyed::Equal<t, &equal>;
using Less = Keyed::Less<t, &compare>;
namespace Tbl {
template <class V>
using t = std::unordered_map<Var::t, V, Hasher, Equal>;
}
namespace Map {
template <class V>
using t = std::map<Var::t, V, Less>;
}
namespace Set {
using t = std::set<Var::t, Less>;
}

void init();

}  // namespace orvanex::api::mir::Var
