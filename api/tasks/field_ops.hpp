// The operations the task and result descriptions need of a field type whose
// companions are written by hand elsewhere, the error record; and the
// registered type of a report archive, which its C++ type does not carry.
#pragma once

#include "kit/derive/hand.hpp"
#include "kit/derive/ops.hpp"
#include "kit/derive/reg.hpp"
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

namespace orvanex::api::tasks {

// A result's `report` (an archive held as bytes) is registered as
// "Orvanex_api_report.Report.t Orvanex_api.In_mem_archive.t".
orvanekit::derive::Texpr report_archive_texpr(const orvanekit::derive::Info& owner);

}  // namespace orvanex::api::tasks
