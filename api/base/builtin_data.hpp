// What a builtin symbol is: a symbol of the logic's core, a special symbol,
// a tactic or a decomposition primitive, each named by one string.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"

namespace orvanex::api::Builtin_data {

struct Logic_core {
  std::string logic_core_name;
};
struct Special {
  std::string tag;
};
struct Tactic {
  std::string tac_name;
};
struct Decomp {
  std::string decomp_name;
};

struct kind : std::variant<Logic_core, Special, Tactic, Decomp> {
  using variant::variant;
};

constexpr auto describe(orvanekit::derive::Tag<kind>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__Builtin_data", "kind").loc("src/core/builtin_data", 1, 0, 226),
                 inline_record<Logic_core>("Logic_core", field("logic_core_name", &Logic_core::logic_core_name)),
                 inline_record<Special>("Special", field("tag", &Special::tag)),
                 inline_record<Tactic>("Tactic", field("tac_name", &Tactic::tac_name)),
                 inline_record<Decomp>("Decomp", field("decomp_name", &Decomp::decomp_name)));
}
ORVANEKIT_DERIVE_COMPANIONS(kind)

// combine2 K (hash_string name), K = 30, 40, 50, 60 by constructor.
std::int64_t hash_kind(const kind& k);

// Fills the codec cells and registers `kind`, once.
void init();

}  // namespace orvanex::api::Builtin_data
