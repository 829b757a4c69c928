/*
 * Instantiates the common applied-symbol record at MIR types: compare, equal, printing and braxel
 * coding each call the matching t_poly function with Type's own, hash combines the symbol's uid
 * hash with its type arguments' hashes, and init registers the codec cell and an alias
 * declaration.
 */
#include "api/mir/applied_symbol.hpp"

#include <mutex>

#include "api/base/hash.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::mir::Applied_symbol {

namespace Dv = orvanekit::derive;


int compare(const t& a, const t& b) { return compare_t_poly(Type::compare, a, b); }
bool equal(const t& a, const t& b) { return equal_t_poly(Type::equal, a, b); }

namespace {
void pp_default(Formatter& f, const t& s) { pp_t_poly(Type::pp, f, s); }
Immediate to_impl(Encoder& e, const t& s) { return t_poly_to_braxel(Type::to_braxel, e, s); }
t of_impl(Decoder& d, Offset o) { return t_poly_of_braxel(Type::of_braxel, d, o); }
}  // namespace
Dv::Codec_cells<t> codec_cell{&to_impl, &of_impl, {"src/lib/mir/applied_symbol", 3, 0}};

// Starts at pp_default; the header's pp calls through this pointer, so assigning it changes how
// every applied symbol prints.
void (*pp_ref)(Formatter&, const t&) = &pp_default;

std::string show(const t& s) {
  return orvanekit::pp::render([&](orvanekit::pp::Formatter& f) { pp(f, s); });
}

std::int64_t hash(const t& s) {
  return Hash::combine2(Uid::hash(s.sym.id), Hash::hash_list(Type::hash, s.args));
}

void init() {
  static std::once_flag once;
  // call_once runs the registration once however often or concurrently init is called, with Type's
  // and the common record's init before the codec cell is filled.
  std::call_once(once, [] {
    Type::init();
    ::orvanex::api::common::Applied_symbol::init();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api_mir__Applied_symbol", "t", {},
                                Dv::tcstor("Orvanex_api_common.Applied_symbol.t_poly", {Dv::tcstor("Type.t")}))});
  });
}

}  // namespace orvanex::api::mir::Applied_symbol
