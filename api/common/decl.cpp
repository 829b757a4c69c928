/*
 * Registers the declaration variant once, after initialising each payload type its five
 * constructors carry.
 */
#include "api/common/decl.hpp"

#include <mutex>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Decl {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Fun_def::init();
    Ty_view::init();
    common::Theorem::init();
    common::Rule_spec::init();
    common::Verify::init();
    // P<0> and P<1> stand for the term and type parameters.
    orvanekit::derive::declare_types<t_poly<orvanekit::derive::P<0>, orvanekit::derive::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Decl
