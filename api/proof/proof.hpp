// Start-up of the proof library: registers the types of Arg, Var_poly, View
// and Proof_term, in that order.
#pragma once

namespace orvanex::api::proof {

// Idempotent.
void init();

}  // namespace orvanex::api::proof
