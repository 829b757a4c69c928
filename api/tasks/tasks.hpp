// Start-up of the task library: registers the types of the proof-obligation
// task and result, the evaluation task and result, and the decomposition task
// and result, each module after the modules it uses.
#pragma once

namespace orvanex::api::tasks {

// Idempotent.
void init();

}  // namespace orvanex::api::tasks
