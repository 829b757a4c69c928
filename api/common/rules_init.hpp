// Start-up of the rule vocabulary: patterns, pattern heads, triggers,
// rewrite, instantiation and elimination rules, tactics, proof obligations,
// decomposition options and database operations, each after the modules it
// uses.
#pragma once

namespace orvanex::api::common {

// Registers every type of these modules and fills their codec cells, once.
void init_rules();

}  // namespace orvanex::api::common
