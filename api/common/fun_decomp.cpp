#include "api/common/fun_decomp.hpp"

#include <mutex>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Fun_decomp {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Var::init();
    Region::init();
    namespace Dv = orvanekit::derive;
    Dv::declare({Dv::alias_decl("Orvanex_api_common__Fun_decomp", "list_with_len", {"_tyreg_poly_a"},
                              Dv::tcstor("list", {Dv::tvar("_tyreg_poly_a")}))});
    const std::string term = "_tyreg_poly_term";
    const std::string ty = "_tyreg_poly_ty";
    Dv::Decl d{"Orvanex_api_common__Fun_decomp", "t_poly", {term, ty},
              std::vector<std::pair<std::string, Dv::Texpr>>{
                  {"f_id", Dv::tcstor("Orvanex_api.Uid.t")},
                  {"f_args", Dv::tcstor("list", {Dv::tcstor("Var.t_poly", {Dv::tvar(ty)})})},
                  {"regions",
                   Dv::tcstor("list_with_len", {Dv::tcstor("Region.t_poly", {Dv::tvar(term), Dv::tvar(ty)})})},
              },
              false};
    Dv::declare({std::move(d)});
  });
}

}  // namespace orvanex::api::common::Fun_decomp
