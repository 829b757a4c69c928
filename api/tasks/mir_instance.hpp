// The task and result types taken at the MIR term and type (PO_task.Mir.t,
// PO_res.Shallow.t, Decomp_task.Mir.decomp, ...) are one class template,
// Mir_instance, taken at the type's class template, as the MIR modules'
// instances are one template (api/mir/term_type_instance.hpp).  A module
// states what is its own in one constant: the unit that registers the
// instance, the instance's name there and the template's registered name.
// Its header says
//
//   namespace orvanex::api::tasks::NAME::Mir {
//   inline constexpr Mir_module this_module{"Orvanex_api_tasks__NAME", "Mir.t", "t_poly"};
//   }
//   namespace orvanex::api::tasks {
//   extern template class Mir_instance<NAME::t_poly, NAME::Mir::this_module>;
//   }
//
// then gives the instance's members their module names in the instance's
// namespace with ORVANEX_TASKS_MIR_NAMES_T(instance) (`t`, `pp`, `show`,
// `to_braxel`, `of_braxel`) or ORVANEX_TASKS_MIR_NAMES(instance, decomp)
// (`decomp`, `pp_decomp`, ...); its source file, in namespace
// orvanex::api::tasks, instantiates the template:
//
//   template class Mir_instance<NAME::t_poly, NAME::Mir::this_module>;
//
// and the module's init() calls the instance's `declare` where the
// registration order puts it.  Unlike the MIR modules' instances, these
// have no codec cells: the companions are plain functions, usable before
// start-up.
#pragma once

#include <string>

#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::tasks {

// What a module states about one of its MIR instances.
struct Mir_module {
  // The registering unit, as "Orvanex_api_tasks__PO_res".
  const char* unit;
  // The instance's name in that unit, as "Shallow.t".
  const char* name;
  // The class template's registered name in that unit, as "shallow_poly".
  const char* poly;
};

// The class template Poly taken at the MIR term and type, with its printer
// and codec.
template <template <class, class> class Poly, const Mir_module& M>
class Mir_instance {
 public:
  using t = Poly<mir::Term::t, mir::Type::t>;

  static void pp(orvanekit::pp::Formatter& f, const t& x);
  static std::string show(const t& x);
  static orvanekit::derive::Immediate to_braxel(orvanekit::derive::Encoder& e, const t& x);
  // The decoder must carry the MIR term and type states.
  static t of_braxel(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o);

  // Registers "<unit>.<name>" as the alias of "<poly>" at
  // Orvanex_api_mir.Term.t and Orvanex_api_mir.Type.t.
  static void declare();
};

template <template <class, class> class Poly, const Mir_module& M>
void Mir_instance<Poly, M>::pp(orvanekit::pp::Formatter& f, const t& x) {
  orvanekit::derive::pp(f, x, mir::Term::pp, mir::Type::pp);
}

template <template <class, class> class Poly, const Mir_module& M>
std::string Mir_instance<Poly, M>::show(const t& x) {
  return orvanekit::pp::render([&](orvanekit::pp::Formatter& f) { pp(f, x); });
}

template <template <class, class> class Poly, const Mir_module& M>
orvanekit::derive::Immediate Mir_instance<Poly, M>::to_braxel(orvanekit::derive::Encoder& e, const t& x) {
  return orvanekit::derive::to_braxel(e, x, mir::Term::to_braxel, mir::Type::to_braxel);
}

template <template <class, class> class Poly, const Mir_module& M>
auto Mir_instance<Poly, M>::of_braxel(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o) -> t {
  return orvanekit::derive::of_braxel<t>(d, o, mir::Term::of_braxel, mir::Type::of_braxel);
}

template <template <class, class> class Poly, const Mir_module& M>
void Mir_instance<Poly, M>::declare() {
  namespace Dv = orvanekit::derive;
  Dv::declare({Dv::alias_decl(M.unit, M.name, {},
                              Dv::tcstor(M.poly, {Dv::tcstor("Orvanex_api_mir.Term.t"),
                                                  Dv::tcstor("Orvanex_api_mir.Type.t")}))});
}

}  // namespace orvanex::api::tasks

// The module names of an instance's members: its type and companions, the
// reader needing a decoder that carries the MIR term and type states.
#define ORVANEX_TASKS_MIR_NAMES_(I, T, PP, SHOW, TO, OF) \
  using T = I::t;                                        \
  inline constexpr auto& PP = I::pp;                     \
  inline constexpr auto& SHOW = I::show;                 \
  inline constexpr auto& TO = I::to_braxel;              \
  inline constexpr auto& OF = I::of_braxel;
#define ORVANEX_TASKS_MIR_NAMES_T(I) ORVANEX_TASKS_MIR_NAMES_(I, t, pp, show, to_braxel, of_braxel)
#define ORVANEX_TASKS_MIR_NAMES(I, N) \
  ORVANEX_TASKS_MIR_NAMES_(I, N, pp_##N, show_##N, N##_to_braxel, N##_of_braxel)
