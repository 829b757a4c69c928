/*
 * Registers the function decomposition record once, declaring the list_with_len alias first
 * because the regions field is registered through it.
 */
#include "api/common/fun_decomp.hpp"

#include <mutex>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Fun_decomp {

namespace Dv = orvanekit::derive;

// Wraps the region type, taken over the owner's two parameters, in list_with_len instead of the
// plain vector that C++ sees.
Dv::Texpr regions_texpr(const Dv::Info& owner) {
  return Dv::tcstor("list_with_len", {Dv::type_texpr<Region::t_poly<Dv::P<0>, Dv::P<1>>>(owner)});
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Var::init();
    Region::init();
    Dv::declare({Dv::alias_decl("Orvanex_api_common__Fun_decomp", "list_with_len", {"_tyreg_poly_a"},
                                Dv::tcstor("list", {Dv::tvar("_tyreg_poly_a")}))});
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Fun_decomp
