// The companion facility: descriptions, the generic walkers, the named
// companions and codec cells, and registration.  See desc.hpp for how a type
// is described and companions.hpp for the named functions.
#pragma once

#include "kit/src/derive/companions.hpp"
#include "kit/src/derive/desc.hpp"
#include "kit/src/derive/eq.hpp"
#include "kit/src/derive/map.hpp"
#include "kit/src/derive/ops.hpp"
#include "kit/src/derive/print.hpp"
#include "kit/src/derive/read.hpp"
#include "kit/src/derive/reg.hpp"
#include "kit/src/derive/write.hpp"
