// The operations the task and result descriptions need of field types whose
// companions are written by hand elsewhere: an error record.
#pragma once

#include "kit/derive/ops.hpp"
#include "kit/error/error_core.hpp"

namespace orvanekit::derive {

// Printed by its own printer; written and read as its record.  Registered
// under "Orvanekit_error.Error_core.t" (written by `.as` where it is used).
constexpr Ops<::orvanekit::error::Error_core::t> derive_ops(Tag<::orvanekit::error::Error_core::t>) {
  return {.unit = "Orvanekit_error__Error_core",
          .name = "t",
          .pp = &::orvanekit::error::Error_core::pp,
          .to_braxel = &::orvanekit::error::Error_core::to_braxel,
          .of_braxel = &::orvanekit::error::Error_core::of_braxel};
}

}  // namespace orvanekit::derive
