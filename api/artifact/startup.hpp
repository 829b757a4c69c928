// Start-up of the API: every module's codec cells, sharing and decode caches and
// registered type declarations, each module after the modules it uses.
#pragma once

namespace orvanex {

// Idempotent.  Runs after `orvanekit::startup`.
void startup();

}  // namespace orvanex
