/*
 * Registers the shared type shapes with the derive kit, once.
 */
#include "api/base/ty_view.hpp"

#include <mutex>

namespace orvanex::api::Ty_view {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    using Dv::P;
    // Initialises the modules whose types the shapes hold before declaring the shapes themselves.
    Uid::init();
    Uid_set::init();
    Clique::init();
    ::orvanex::api::Builtin::init();
    Dv::declare_types<adt_row<P<0>, P<1>>>();
    Dv::declare_types<rec_row<P<0>, P<1>>>();
    Dv::declare_types<decl<P<0>, P<1>, P<2>>>();
    Dv::declare_types<view<P<0>, P<1>, P<2>>>();
    Dv::declare_types<def_poly<P<0>>>();
  });
}

}  // namespace orvanex::api::Ty_view
