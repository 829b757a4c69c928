/*
 * Defines the decomposition options' out-of-line companions, where equality, printing and both
 * codec directions delegate to the generic derive walkers, and an init that fills both codec cells
 * before registering lift_bool and then t_.
 */
#include "api/common/decomp.hpp"

#include <mutex>

namespace orvanex::api::common::Decomp {

ORVANEKIT_DERIVE_DEFINE(lift_bool, "src/lib/common/decomp", 1)

bool equal_t_(const t_& a, const t_& b) { return orvanekit::derive::equal(a, b); }
void pp_t_(Formatter& f, const t_& r) { orvanekit::derive::pp(f, r); }
std::string show_t_(const t_& r) { return orvanekit::derive::show(r); }

Immediate t__to_braxel_impl(Encoder& e, const t_& r) { return orvanekit::derive::to_braxel(e, r); }
t_ t__of_braxel_impl(Decoder& d, Offset o) { return orvanekit::derive::of_braxel<t_>(d, o); }

ORVANEKIT_DERIVE_CELLS(t_, "src/lib/common/decomp", 3)

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Uid_set::init();
    namespace Dv = orvanekit::derive;
    // The cells are filled before either type is declared, and after Uid and Uid_set, whose
    // registered names t_'s fields use.
    Dv::fill(lift_bool_codec_cell);
    Dv::fill(t__codec_cell);
    Dv::declare_types<lift_bool>();
    Dv::declare_types<t_>();
  });
}

}  // namespace orvanex::api::common::Decomp
