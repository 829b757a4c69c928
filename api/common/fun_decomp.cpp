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
    namespace D = orvanekit::derive;
    D::declare({D::alias_decl("Orvanex_api_common__Fun_decomp", "list_with_len", {"_tyreg_poly_a"},
                              D::tcstor("list", {D::tvar("_tyreg_poly_a")}))});
    const std::string term = "_tyreg_poly_term";
    const std::string ty = "_tyreg_poly_ty";
    D::Decl d{"Orvanex_api_common__Fun_decomp", "t_poly", {term, ty},
              std::vector<std::pair<std::string, D::Texpr>>{
                  {"f_id", D::tcstor("Orvanex_api.Uid.t")},
                  {"f_args", D::tcstor("list", {D::tcstor("Var.t_poly", {D::tvar(ty)})})},
                  {"regions",
                   D::tcstor("list_with_len", {D::tcstor("Region.t_poly", {D::tvar(term), D::tvar(ty)})})},
              },
              false};
    D::declare({std::move(d)});
  });
}

}  // namespace orvanex::api::common::Fun_decomp
