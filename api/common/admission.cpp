#include "api/common/admission.hpp"

#include <mutex>

namespace orvanex::api::common::Admission {

namespace D = orvanekit::derive;

void pp(Formatter& f, const t& a) { D::pp(f, a); }
std::string show(const t& a) { return D::show(a); }
bool equal(const t& a, const t& b) { return D::equal(a, b); }
Immediate to_braxel_impl(Encoder& e, const t& a) { return D::to_braxel(e, a); }
t of_braxel_impl(Decoder& d, Offset o) { return D::of_braxel<t>(d, o); }

ORVANEKIT_DERIVE_CELLS_T(t, "src/lib/common/admission", 3, 0)

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    D::fill(codec_cell);
    D::declare_types<t>();
  });
}

}  // namespace orvanex::api::common::Admission
