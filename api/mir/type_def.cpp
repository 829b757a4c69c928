// Type definitions over MIR types: codecs (shared per definition name within
// one encoder, decoded once per offset) and printer.
#include <mutex>

#include "api/mir/type.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::mir::Type {

namespace Dv = orvanekit::derive;

void pp_def(Formatter& f, const def& x) {
  Ty_view::pp_def_poly([](Formatter& g, const t& ty) { pp(g, ty); }, f, x);
}
std::string show_def(const def& x) {
  return orvanekit::pp::render([&](orvanekit::pp::Formatter& f) { pp_def(f, x); });
}

namespace {
Immediate def_to_braxel_impl(Encoder& e, const def& x) {
  return Ty_view::def_poly_to_braxel([](Encoder& en, const t& ty) { return to_braxel(en, ty); }, e, x);
}
def def_of_braxel_impl(Decoder& d, Offset o) {
  return Ty_view::def_poly_of_braxel([](Decoder& dd, Offset oo) { return of_braxel(dd, oo); }, d, o);
}
}  // namespace

Dv::Codec_cells<def> def_codec_cell{&def_to_braxel_impl, &def_of_braxel_impl, {"src/lib/mir/type", 154, 0}};

void init_def() {
  Dv::fill(def_codec_cell);
  Dv::share(
      def_to_braxel_ref, def_of_braxel_ref, [](const def& a, const def& b) { return Uid::equal(a.name, b.name); },
      [](const def& x) { return Uid::hash(x.name); });
}

}  // namespace orvanex::api::mir::Type
