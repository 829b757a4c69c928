#include "api/common/admission.hpp"

#include <mutex>

namespace orvanex::api::common::Admission {

namespace D = orvanekit::derive;

void pp(Formatter& f, const t& a) { D::pp(f, a); }
std::string show(const t& a) { return D::show(a); }
bool equal(const t& a, const t& b) { return D::equal(a, b); }
Immediate to_braxel_impl(Encoder& e, const t& a) { return D::to_braxel(e, a); }
t of_braxel_impl(Decoder& d, Offset o) { return D::of_braxel<t>(d, o); }

D::Writer_cell<t> to_braxel_ref = D::placeholder_writer<t>("src/lib/common/admission", 3, 0);
D::Reader_cell<t> of_braxel_ref = D::placeholder_reader<t>("src/lib/common/admission", 3, 0);

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    D::fill_cells(to_braxel_ref, of_braxel_ref, &to_braxel_impl, &of_braxel_impl);
    D::declare_types<t>();
  });
}

}  // namespace orvanex::api::common::Admission
