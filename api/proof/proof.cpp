#include "api/proof/proof.hpp"

#include <mutex>

#include "api/proof/arg.hpp"
#include "api/proof/proof_term.hpp"
#include "api/proof/var_poly.hpp"
#include "api/proof/view.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::proof {

namespace Dv = orvanekit::derive;

namespace {
Dv::Texpr term() { return Dv::tvar("_tyreg_poly_term"); }
Dv::Texpr ty() { return Dv::tvar("_tyreg_poly_ty"); }
Dv::Texpr proof() { return Dv::tvar("_tyreg_poly_proof"); }
Dv::Texpr list(Dv::Texpr x) { return Dv::tcstor("list", {std::move(x)}); }
}  // namespace

namespace Arg {
void init() {
  static std::once_flag once;
  std::call_once(once, [] { Dv::declare_types<t<Dv::P<0>, Dv::P<1>>>(); });
}
}  // namespace Arg

namespace Var_poly {
void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Dv::declare({Dv::alias_decl("Orvanex_api_proof__Var_poly", "t", {"_tyreg_poly_ty"},
                                Dv::ttuple({Dv::tcstor("Orvanex_api.Uid.t"), ty()}))});
  });
}
}  // namespace Var_poly

namespace View {
void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Dv::Decl d;
    d.unit = "Orvanex_api_proof__View";
    d.name = "t";
    d.params = {"_tyreg_poly_term", "_tyreg_poly_ty", "_tyreg_poly_proof"};
    std::vector<Dv::Cstor_decl> cs;
    cs.push_back({"T_assume", {}, std::nullopt});
    cs.push_back({"T_subst",
                  {list(Dv::ttuple({Dv::tcstor("Var_poly.t", {ty()}), term()})),
                   list(Dv::ttuple({Dv::tcstor("Orvanex_api.Uid.t"), ty()})), proof()},
                  std::vector<std::string>{"t_subst", "ty_subst", "premise"}});
    cs.push_back({"T_deduction",
                  {list(Dv::ttuple({Dv::tcstor("string"), list(proof())}))},
                  std::vector<std::string>{"premises"}});
    cs.push_back({"T_rule",
                  {Dv::tcstor("string"), list(Dv::tcstor("Arg.t", {term(), ty()}))},
                  std::vector<std::string>{"rule", "args"}});
    d.def = std::move(cs);
    Dv::declare({std::move(d)});
  });
}
}  // namespace View

namespace Proof_term {
void init() {
  static std::once_flag once;
  std::call_once(once, [] { Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>(); });
}
}  // namespace Proof_term

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Arg::init();
    Var_poly::init();
    View::init();
    Proof_term::init();
  });
}

}  // namespace orvanex::api::proof
