#include "api/common/decl.hpp"

#include <mutex>

#include "kit/braxel/types.hpp"
#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Decl {

namespace detail {
void fail_decl(const orvanekit::braxel::Decode::value& got) {
  std::string m = "expected value of type t_poly (defined in at ";
  m += orvanekit::derive::location_text({"src/lib/common/decl", 1, 0, 307});
  m += "), got ";
  m += orvanekit::braxel::Decode::show(got);
  orvanekit::braxel::Common_::fail(std::move(m));
}
}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Fun_def::init();
    Ty_view::init();
    common::Theorem::init();
    common::Rule_spec::init();
    common::Verify::init();
    namespace Dv = orvanekit::derive;
    const std::string term = "_tyreg_poly_term";
    const std::string ty = "_tyreg_poly_ty";
    auto both = [&](const char* name) { return Dv::tcstor(name, {Dv::tvar(term), Dv::tvar(ty)}); };
    auto one = [](std::string name, Dv::Texpr arg) {
      return Dv::Cstor_decl{std::move(name), {std::move(arg)}, std::nullopt};
    };
    Dv::Decl d{"Orvanex_api_common__Decl", "t_poly", {term, ty},
              std::vector<Dv::Cstor_decl>{
                  one("Fun", both("Fun_def.t_poly")),
                  one("Ty", Dv::tcstor("Orvanex_api.Ty_view.def_poly", {Dv::tvar(ty)})),
                  one("Theorem", both("Theorem.t_poly")),
                  one("Rule_spec", both("Rule_spec.t_poly")),
                  one("Verify", both("Verify.t_poly")),
              },
              false};
    Dv::declare({std::move(d)});
  });
}

}  // namespace orvanex::api::common::Decl
