// Start-up of the report library: registers, in order, the types of
// Expansion, Instantiation, Smt_proof, Rtext, Atomic_event, Event and Report.
#pragma once

namespace orvanex::api::report {

// Idempotent.
void init();

namespace Rtext {
void init();
}
namespace Event {
void init();
}

}  // namespace orvanex::api::report
