/*
 * Defines MIR variables: the common variable record at MIR types. It provides printers,
 * identifier-only equality, order and hash, and a braxel codec whose type field goes through
 * Type's codec. init registers Type and the common Var before filling the cell and declaring the
 * alias, once.
 */
#include "api/mir/var.hpp"

#include <mutex>

#include "kit/derive/derive.hpp"
#include "kit/typereg/typereg.hpp"

namespace orvanex::api::mir::Var {

namespace Dv = orvanekit::derive;


void pp(Formatter& f, const t& v) { pp_t_poly(Type::pp, f, v); }
std::string show(const t& v) { return show_t_poly(Type::pp, v); }
// Two variables with the same id but different types are equal.
bool equal(const t& a, const t& b) { return Uid::equal(a.id, b.id); }
int compare(const t& a, const t& b) { return Uid::compare(a.id, b.id); }
std::int64_t hash(const t& v) { return Uid::hash(v.id); }

namespace {
Immediate to_impl(Encoder& e, const t& v) { return t_poly_to_braxel(Type::to_braxel, e, v); }
t of_impl(Decoder& d, Offset o) { return t_poly_of_braxel(Type::of_braxel, d, o); }
}  // namespace
Dv::Codec_cells<t> codec_cell{&to_impl, &of_impl, {"src/lib/mir/var", 5, 0}};

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Type::init();
    ::orvanex::api::common::Var::init();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api_mir__Var", "t", {},
                                Dv::tcstor("Orvanex_api_common.Var.t_poly", {Dv::tcstor("Type.t")}))});
  });
}

}  // namespace orvanex::api::mir::Var
