// Explicit start-up of the kit.
//
// Every kit module that has start-up work exposes an idempotent `init()`;
// `startup` calls them once, in the kit's order (each module after the modules
// it uses).  Nothing relies on the order of C++ static initialisers.
#pragma once

namespace orvanekit {

// Runs the kit's start-up once per process; later calls do nothing.  `argv[0]`
// names the process (its base name becomes the process name).
void startup(int argc, char** argv);

// Whether `startup` has completed.
bool started() noexcept;

}  // namespace orvanekit
