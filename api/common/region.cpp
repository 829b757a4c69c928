/*
 * Once, initializes Model, which a Feasible status holds, then registers status, meta and the
 * region t_poly in that order.
 */
#include "api/common/region.hpp"

#include <mutex>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Region {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Model::init();
    namespace Dv = orvanekit::derive;
    Dv::declare_types<status<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<meta<Dv::P<0>>>();
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Region
