/*
 * Registers the database operation variant once, after every type its constructors carry; P<0> and
 * P<1> stand for its term and type parameters.
 */
#include "api/common/db_op.hpp"

#include <mutex>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Db_op {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Admission::init();
    Decl::init();
    Fun_def::init();
    Pattern_head::init();
    Trigger::init();
    Rewrite_rule::init();
    Elimination_rule::init();
    Instantiation_rule::init();
    orvanekit::derive::declare_types<t_poly<orvanekit::derive::P<0>, orvanekit::derive::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Db_op
