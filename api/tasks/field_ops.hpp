// The operations the task and result descriptions need of field types whose
// companions are written by hand elsewhere: an error record, the database
// operations held by store key and function decompositions; and the
// registered type of a report archive, which its C++ type does not carry.
#pragma once

#include "api/common/db_ser.hpp"
#include "api/common/fun_decomp.hpp"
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

// Keys alone are printed, written and read; there is no map or iteration.
ORVANEKIT_DERIVE_HAND(Hand_db_ser, "Orvanex_api_common__Db_ser", "t_poly", ::orvanex::api::common::Db_ser::pp_t_poly,
                      ::orvanex::api::common::Db_ser::t_poly_to_braxel, ::orvanex::api::common::Db_ser::t_poly_of_braxel);
template <class Tm, class Ty>
Hand_db_ser derive_hand(Tag<::orvanex::api::common::Db_ser::t_poly<Tm, Ty>>);

ORVANEKIT_DERIVE_HAND(Hand_fun_decomp_, "Orvanex_api_common__Fun_decomp", "t_poly",
                      ::orvanex::api::common::Fun_decomp::pp_t_poly, ::orvanex::api::common::Fun_decomp::t_poly_to_braxel,
                      ::orvanex::api::common::Fun_decomp::t_poly_of_braxel);
ORVANEKIT_DERIVE_HAND_MAP(Hand_fun_decomp, Hand_fun_decomp_, ::orvanex::api::common::Fun_decomp::map_t_poly,
                          ::orvanex::api::common::Fun_decomp::iter_t_poly);
template <class Tm, class Ty>
Hand_fun_decomp derive_hand(Tag<::orvanex::api::common::Fun_decomp::t_poly<Tm, Ty>>);

}  // namespace orvanekit::derive

namespace orvanex::api::tasks {

// A result's `report` (an archive held as bytes) is registered as
// "Orvanex_api_report.Report.t Orvanex_api.In_mem_archive.t".
orvanekit::derive::Texpr report_archive_texpr(const orvanekit::derive::Info& owner);

}  // namespace orvanex::api::tasks
