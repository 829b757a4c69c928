#include "api/common/region.hpp"

#include <mutex>

#include "kit/braxel/types.hpp"
#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Region {

namespace detail {

namespace {
[[noreturn]] void fail_type(const char* name, int line, int last, const orvanekit::braxel::Decode::value& got) {
  std::string m = "expected value of type ";
  m += name;
  m += " (defined in at ";
  m += orvanekit::derive::location_text({"src/lib/common/region", line, 0, last});
  m += "), got ";
  m += orvanekit::braxel::Decode::show(got);
  orvanekit::braxel::Common_::fail(std::move(m));
}
}  // namespace

void fail_status(const orvanekit::braxel::Decode::value& got) { fail_type("status", 3, 232, got); }
void fail_meta(const orvanekit::braxel::Decode::value& got) { fail_type("meta", 10, 248, got); }
void fail_pair() { orvanekit::braxel::Common_::fail("expected 2-tuple"); }
void no_more_elements() { orvanekit::braxel::Common_::fail("Braxel: cursor: no more elements"); }

}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Model::init();
    namespace D = orvanekit::derive;
    const std::string unit = "Orvanex_api_common__Region";
    const std::string term = "_tyreg_poly_term";
    const std::string ty = "_tyreg_poly_ty";
    auto cstor = [](std::string name, std::vector<D::Texpr> args) {
      return D::Cstor_decl{std::move(name), std::move(args), std::nullopt};
    };
    D::Texpr meta_t = D::tcstor("meta", {D::tvar(term)});
    D::Texpr entries = D::tcstor("list", {D::ttuple({D::tcstor("string"), meta_t})});

    D::Decl status_d{unit, "status", {term, ty}, std::vector<D::Cstor_decl>{}, false};
    status_d.def = std::vector<D::Cstor_decl>{
        cstor("Unknown", {}),
        cstor("Feasible", {D::tcstor("Model.t_poly", {D::tvar(term), D::tvar(ty)})}),
        cstor("Feasibility_check_failed", {D::tcstor("string")}),
    };
    D::declare({status_d});

    D::Decl meta_d{unit, "meta", {term}, std::vector<D::Cstor_decl>{}, false};
    meta_d.def = std::vector<D::Cstor_decl>{
        cstor("Null", {}),
        cstor("Bool", {D::tcstor("bool")}),
        cstor("Int", {D::tcstor("Util_braxel.Z.t")}),
        cstor("Real", {D::tcstor("Util_braxel.Q.t")}),
        cstor("String", {D::tcstor("string")}),
        cstor("Assoc", {entries}),
        cstor("Term", {D::tvar(term)}),
        cstor("List", {D::tcstor("list", {meta_t})}),
    };
    D::declare({meta_d});

    D::Decl t_d{unit, "t_poly", {term, ty}, std::vector<std::pair<std::string, D::Texpr>>{}, false};
    t_d.def = std::vector<std::pair<std::string, D::Texpr>>{
        {"constraints", D::tcstor("list", {D::tvar(term)})},
        {"invariant", D::tvar(term)},
        {"meta", entries},
        {"status", D::tcstor("status", {D::tvar(term), D::tvar(ty)})},
    };
    D::declare({t_d});
  });
}

}  // namespace orvanex::api::common::Region
