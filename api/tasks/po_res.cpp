/*
 * Gives verified_upto its out-of-line codec and printer, builds the registered type expressions
 * for the shallow form's `from` and both forms' `res`, and registers the module's declarations in
 * one `init`. It also emits the two MIR instances that the header declares extern.
 */
#include "api/tasks/po_res.hpp"

#include <mutex>

namespace orvanex::api::tasks::PO_res {

namespace Dv = orvanekit::derive;

Immediate verified_upto_to_braxel(Encoder& e, const verified_upto& x) { return Dv::to_braxel(e, x); }
verified_upto verified_upto_of_braxel(Decoder& d, Offset o) { return Dv::of_braxel<verified_upto>(d, o); }
void pp_verified_upto(Formatter& f, const verified_upto& x) { Dv::pp(f, x); }
std::string show_verified_upto(const verified_upto& x) { return Dv::show(x); }

namespace detail {

// The store pointer type applied to the obligation at the owner's first and second parameters,
// `term` and `ty`.
Dv::Texpr po_ptr_texpr(const Dv::Info& owner) {
  return Dv::tcstor("Orvanex_api_ca_store.Ca_ptr.t",
                    {Dv::tcstor("Orvanex_api_common.Proof_obligation.t_poly",
                                {Dv::type_texpr<Dv::P<0>>(owner), Dv::type_texpr<Dv::P<1>>(owner)})});
}

// The alias `result` takes three parameters: the success at both parameters, then the two
// parameters again.
Dv::Texpr res_texpr(const Dv::Info& owner) {
  return Dv::tcstor("result", {Dv::type_texpr<success<Dv::P<0>, Dv::P<1>>>(owner), Dv::type_texpr<Dv::P<0>>(owner),
                               Dv::type_texpr<Dv::P<1>>(owner)});
}

}  // namespace detail

void init() {
  static std::once_flag once;
  // Runs the registrations once, however many times `init` is called. Concurrent callers wait for
  // the first to finish.
  std::call_once(once, [] {
    using Dv::P;
    using Dv::tcstor;
    const std::string unit = "Orvanex_api_tasks__PO_res";
    const auto term = Dv::tvar("_tyreg_poly_term");
    const auto ty = Dv::tvar("_tyreg_poly_ty");
    Dv::declare({Dv::alias_decl(unit, "stats", {}, tcstor("Orvanex_api.Stat_time.t"))});
    Dv::declare_types<sub_res<P<0>>>();
    Dv::declare_types<proof_found<P<0>, P<1>>>();
    Dv::declare_types<verified_upto>();
    Dv::declare_types<instance<P<0>, P<1>>>();
    Dv::declare_types<no_proof<P<0>, P<1>>>();
    Dv::declare_types<unsat<P<0>, P<1>>>();
    Dv::declare_types<success<P<0>, P<1>>>();
    Dv::declare_types<error<P<0>, P<1>>>();
    // The alias maps `a`, `term` and `ty` to the kit's result of `a` and `error` at `term` and
    // `ty`. `error` is declared just above.
    Dv::declare({Dv::alias_decl(unit, "result", {"_tyreg_poly_a", "_tyreg_poly_term", "_tyreg_poly_ty"},
                                tcstor("Util_braxel.Result.t",
                                       {Dv::tvar("_tyreg_poly_a"), tcstor("error", {term, ty})}))});
    Dv::declare_types<shallow_poly<P<0>, P<1>>>();
    Dv::declare_types<full_poly<P<0>, P<1>>>();
    // Each instance aliases its form, which is declared on the two lines above.
    Shallow::instance::declare();
    Full::instance::declare();
  });
}

}  // namespace orvanex::api::tasks::PO_res

namespace orvanex::api::tasks {

// These explicit instantiations match the header's extern declarations, so the instance members
// are compiled in this file.
template class Mir_instance<PO_res::shallow_poly, PO_res::Shallow::this_module>;
template class Mir_instance<PO_res::full_poly, PO_res::Full::this_module>;

}  // namespace orvanex::api::tasks
