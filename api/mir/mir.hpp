// Start-up of the MIR library: every module's init(), in dependency order.
#pragma once

namespace orvanex::api::mir {
void init();
}
