// The companions of a task or result type taken at MIR terms and types.
//
// Inside a namespace that declares `t` (an instance of a class template at
// mir::Term::t and mir::Type::t) with `pp`, `show`, `to_braxel` and
// `of_braxel`,
//   ORVANEX_TASKS_MIR_INSTANCE(pp_full_poly, full_poly_to_braxel, full_poly_of_braxel)
// defines those four from the template's polymorphic printer, writer and
// reader, applied to the MIR term and type companions.  The instance is
// registered as an alias by `declare_mir_instance`.
#pragma once

#include <string>
#include <utility>

#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/reg.hpp"
#include "kit/pp/pp.hpp"

#define ORVANEX_TASKS_MIR_INSTANCE(PP_POLY, TO_BRAXEL_POLY, OF_BRAXEL_POLY)                                            \
  void pp(::orvanekit::pp::Formatter& f, const t& x) { PP_POLY(mir::Term::pp, mir::Type::pp, f, x); }                  \
  std::string show(const t& x) {                                                                                       \
    return ::orvanekit::pp::render([&](::orvanekit::pp::Formatter& f) { pp(f, x); });                                  \
  }                                                                                                                    \
  ::orvanekit::braxel::Immediate::t to_braxel(::orvanekit::braxel::Encode::t& e, const t& x) {                         \
    return TO_BRAXEL_POLY(mir::Term::to_braxel, mir::Type::to_braxel, e, x);                                           \
  }                                                                                                                    \
  t of_braxel(::orvanekit::braxel::Decode::t& d, ::orvanekit::braxel::Types::offset o) {                               \
    return OF_BRAXEL_POLY(mir::Term::of_braxel, mir::Type::of_braxel, d, o);                                           \
  }

namespace orvanex::api::tasks {

// Registers `unit.name = (Orvanex_api_mir.Term.t, Orvanex_api_mir.Type.t) poly`.
inline void declare_mir_instance(std::string unit, std::string name, std::string poly) {
  namespace Dv = orvanekit::derive;
  Dv::declare({Dv::alias_decl(std::move(unit), std::move(name), {},
                              Dv::tcstor(std::move(poly), {Dv::tcstor("Orvanex_api_mir.Term.t"),
                                                           Dv::tcstor("Orvanex_api_mir.Type.t")}))});
}

}  // namespace orvanex::api::tasks
