// Start-up of the API: every module's codec cells, sharing and decode caches and
// registered type declarations, each module after the modules it uses.
#pragma once

namespace orvanex {

// Idempotent.  Runs after `orvanekit::startup`.
void startup();

// The one call a program using the libraries makes first: the kit's start-up (`argv[0]` names the process), the
// API's, then the logging modules', in that order, once per process; later calls do nothing.  No logger is set up.
void start(int argc, char** argv);

}  // namespace orvanex
