/*
 * Implements the fun_kind and name_t companions by passing them to the generic derive routines or
 * to the Uid functions, and sets up the whole definition type in one init.
 */
#include "api/common/fun_def.hpp"

#include <mutex>

namespace orvanex::api::common::Fun_def {

namespace Dv = orvanekit::derive;

void pp_fun_kind(Formatter& f, const fun_kind& k) { Dv::pp(f, k); }
std::string show_fun_kind(const fun_kind& k) { return Dv::show(k); }
bool equal_fun_kind(const fun_kind& a, const fun_kind& b) { return Dv::equal(a, b); }
Immediate fun_kind_to_braxel_impl(Encoder& e, const fun_kind& k) { return Dv::to_braxel(e, k); }
fun_kind fun_kind_of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<fun_kind>(d, o); }

ORVANEKIT_DERIVE_CELLS(fun_kind, "src/lib/common/fun_def", 2, 0)

void pp_name_t(Formatter& f, const name_t& n) { f.printf("`%a`", Uid::pp, static_cast<const Uid::t&>(n)); }
bool equal_name_t(const name_t& a, const name_t& b) { return Uid::equal(a, b); }
int compare_name_t(const name_t& a, const name_t& b) { return Uid::compare(a, b); }
Immediate name_t_to_braxel(Encoder& e, const name_t& n) { return Uid::to_braxel(e, n); }
// Wraps the decoded identifier in name_t, which differs from a plain identifier only in how it
// prints.
name_t name_t_of_braxel(Decoder& d, Offset o) { return name_t(Uid::of_braxel(d, o)); }

void init() {
  static std::once_flag once;
  // std::call_once runs the body once even with concurrent callers; a caller that arrives during
  // the first run waits for it to finish.
  std::call_once(once, [] {
    Uid::init();
    Clique::init();
    Builtin::init();
    Type_schema::init();
    Var::init();
    Hints::init();
    // Fills the codec cells that fun_kind_to_braxel and fun_kind_of_braxel go through; derive_ops
    // in the header points at those two functions.
    Dv::fill(fun_kind_codec_cell);
    Dv::declare_types<fun_kind>();
    // Registers t_poly in its generic form, with P<0> and P<1> standing for the term and type
    // parameters.
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Fun_def
