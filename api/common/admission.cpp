/*
 * Admission companions delegate to the generic derive walkers, which follow the record description
 * in the header; init fills the codec cells and registers the type once.
 */
#include "api/common/admission.hpp"

#include <mutex>

namespace orvanex::api::common::Admission {

namespace Dv = orvanekit::derive;

void pp(Formatter& f, const t& a) { Dv::pp(f, a); }
std::string show(const t& a) { return Dv::show(a); }
bool equal(const t& a, const t& b) { return Dv::equal(a, b); }
Immediate to_braxel_impl(Encoder& e, const t& a) { return Dv::to_braxel(e, a); }
t of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<t>(d, o); }

ORVANEKIT_DERIVE_CELLS_T(t, "src/lib/common/admission", 3, 0)

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Uid starts first, since measure_fun is described and encoded as a Uid.
    Uid::init();
    // The cells must be filled before any encode or decode goes through to_braxel or of_braxel.
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
  });
}

}  // namespace orvanex::api::common::Admission
