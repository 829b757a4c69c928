// The companions of a task or result type taken at MIR terms and types.
//
// Inside a namespace that declares `t` (an instance of a class template at
// mir::Term::t and mir::Type::t) with `pp`, `show`, `to_braxel` and
// `of_braxel`, and sees the task modules' alias `S` for proof::support,
//   ORVANEX_TASKS_MIR_INSTANCE(pp_full_poly, full_poly_to_braxel, full_poly_of_braxel)
// defines those four from the template's polymorphic printer, writer and
// reader, applied to the MIR term and type companions.
#pragma once

#include <string>

#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/proof/support.hpp"

#define ORVANEX_TASKS_MIR_INSTANCE(PP_POLY, TO_BRAXEL_POLY, OF_BRAXEL_POLY)                                            \
  void pp(S::Formatter& f, const t& x) { PP_POLY(mir::Term::pp, mir::Type::pp, f, x); }                                \
  std::string show(const t& x) {                                                                                       \
    return S::render([&](S::Formatter& f) { pp(f, x); });                                                              \
  }                                                                                                                    \
  S::Immediate to_braxel(S::Encoder& e, const t& x) {                                                                  \
    return TO_BRAXEL_POLY(mir::Term::to_braxel, mir::Type::to_braxel, e, x);                                           \
  }                                                                                                                    \
  t of_braxel(S::Decoder& d, S::Offset o) { return OF_BRAXEL_POLY(mir::Term::of_braxel, mir::Type::of_braxel, d, o); }
