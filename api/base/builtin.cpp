#include "api/base/builtin.hpp"

#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::Builtin {

namespace Dv = orvanekit::derive;

namespace Fun {

void pp(Formatter& f, const t& v) { Dv::pp(f, v); }
std::string show(const t& v) { return Dv::show(v); }
bool equal(const t& a, const t& b) { return Dv::equal(a, b); }
ORVANEKIT_DERIVE_CELLS_T(t, "src/core/builtin", 2)
Immediate to_braxel_impl(Encoder& e, const t& v) { return Dv::to_braxel(e, v); }
t of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<t>(d, o); }

}  // namespace Fun

namespace Ty {

void pp(Formatter& f, const t& v) { Dv::pp(f, v); }
std::string show(const t& v) { return Dv::show(v); }
bool equal(const t& a, const t& b) { return Dv::equal(a, b); }
ORVANEKIT_DERIVE_CELLS_T(t, "src/core/builtin", 12)
Immediate to_braxel_impl(Encoder& e, const t& v) { return Dv::to_braxel(e, v); }
t of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<t>(d, o); }

}  // namespace Ty

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Builtin_data::init();
    Dv::fill(Fun::codec_cell);
    Dv::declare_types<Fun::t>();
    // The writer's sharing compares and hashes only the id, while Fun::equal compares every field,
    // so two records with one id but different flags count as one when shared.
    Dv::share(
        Fun::to_braxel_ref, Fun::of_braxel_ref, [](const Fun::t& a, const Fun::t& b) { return Uid::equal(a.id, b.id); },
        [](const Fun::t& x) { return Uid::hash(x.id); });
    Dv::fill(Ty::codec_cell);
    Dv::declare_types<Ty::t>();
    Dv::share(
        Ty::to_braxel_ref, Ty::of_braxel_ref, [](const Ty::t& a, const Ty::t& b) { return Uid::equal(a.id, b.id); },
        [](const Ty::t& x) { return Uid::hash(x.id); });
  });
}

}  // namespace orvanex::api::Builtin
