/*
 * Gives the rule kind hand-written printing and equality, and routes its braxel codec through
 * codec cells that init fills once.
 */
#include "api/common/instantiation_rule_kind.hpp"

#include <mutex>

namespace orvanex::api::common::Instantiation_rule_kind {

// Index 0 is IR_forward_chaining, giving "fc"; index 1 gives "gen".
std::string show(const t& k) { return k.index() == 0 ? "fc" : "gen"; }

void pp(Formatter& f, const t& k) { f.string(show(k)); }

// Both alternatives are empty, so two kinds are equal exactly when their indices match.
bool equal(const t& a, const t& b) { return a.index() == b.index(); }

Immediate to_braxel_impl(Encoder& e, const t& k) { return orvanekit::derive::to_braxel(e, k); }
t of_braxel_impl(Decoder& d, Offset o) { return orvanekit::derive::of_braxel<t>(d, o); }

ORVANEKIT_DERIVE_CELLS_T(t, "src/lib/common/instantiation_rule_kind", 1)

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    // Fills the cells that to_braxel and of_braxel go through.
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
  });
}

}  // namespace orvanex::api::common::Instantiation_rule_kind
