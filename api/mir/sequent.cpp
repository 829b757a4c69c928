/*
 * Specializes the common polymorphic sequent to MIR terms. Printing, equality and the braxel codec
 * each pass Term's matching function to the t_poly companion for the elements. init fills the
 * codec cell and declares the type alias once.
 */
#include "api/mir/sequent.hpp"

#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::mir::Sequent {

namespace Dv = orvanekit::derive;


void pp(Formatter& f, const t& x) { pp_t_poly(Term::pp, f, x); }
std::string show(const t& x) {
  return orvanekit::pp::render([&](orvanekit::pp::Formatter& f) { pp(f, x); });
}
bool equal(const t& a, const t& b) { return equal_t_poly(Term::equal, a, b); }

namespace {
Immediate to_braxel_impl(Encoder& e, const t& x) { return t_poly_to_braxel(Term::to_braxel, e, x); }
t of_braxel_impl(Decoder& d, Offset o) { return t_poly_of_braxel(Term::of_braxel, d, o); }
}  // namespace
// The cell routes encoding and decoding to the impls above, and Dv::fill in init activates it.
Dv::Codec_cells<t> codec_cell{&to_braxel_impl, &of_braxel_impl, {"src/lib/mir/sequent", 3, 0}};

void init() {
  static std::once_flag once;
  // call_once lets every dependent module call init. Term and the common Sequent are started
  // first, so the element codec and the t_poly declaration exist before this cell is filled.
  std::call_once(once, [] {
    Term::init();
    ::orvanex::api::common::Sequent::init();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api_mir__Sequent", "t", {},
                                Dv::tcstor("Orvanex_api_common.Sequent.t_poly", {Dv::tcstor("Term.t")}))});
  });
}

}  // namespace orvanex::api::mir::Sequent
