/*
 * Gives the builtin kind variant its derived companions, a hash, and a once-only codec setup for
 * the kit's registry.
 */
#include "api/base/builtin_data.hpp"

#include <mutex>

#include "api/base/hash.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Builtin_data {

ORVANEKIT_DERIVE_DEFINE(kind, "src/core/builtin_data", 1)

std::int64_t hash_kind(const kind& k) {
  // Each constructor mixes its own constant with its one string's hash, so Tactic "x" and Decomp
  // "x" reach combine2 with different first arguments.
  struct V {
    std::int64_t operator()(const Logic_core& x) const { return Hash::combine2(30, Hash::hash_string(x.logic_core_name)); }
    std::int64_t operator()(const Special& x) const { return Hash::combine2(40, Hash::hash_string(x.tag)); }
    std::int64_t operator()(const Tactic& x) const { return Hash::combine2(50, Hash::hash_string(x.tac_name)); }
    std::int64_t operator()(const Decomp& x) const { return Hash::combine2(60, Hash::hash_string(x.decomp_name)); }
  };
  return std::visit(V{}, static_cast<const kind::variant&>(k));
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Dv::fill(kind_codec_cell);
    Dv::declare_types<kind>();
  });
}

}  // namespace orvanex::api::Builtin_data
