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
    namespace Dv = orvanekit::derive;
    const std::string unit = "Orvanex_api_common__Region";
    const std::string term = "_tyreg_poly_term";
    const std::string ty = "_tyreg_poly_ty";
    auto cstor = [](std::string name, std::vector<Dv::Texpr> args) {
      return Dv::Cstor_decl{std::move(name), std::move(args), std::nullopt};
    };
    Dv::Texpr meta_t = Dv::tcstor("meta", {Dv::tvar(term)});
    Dv::Texpr entries = Dv::tcstor("list", {Dv::ttuple({Dv::tcstor("string"), meta_t})});

    Dv::Decl status_d{unit, "status", {term, ty}, std::vector<Dv::Cstor_decl>{}, false};
    status_d.def = std::vector<Dv::Cstor_decl>{
        cstor("Unknown", {}),
        cstor("Feasible", {Dv::tcstor("Model.t_poly", {Dv::tvar(term), Dv::tvar(ty)})}),
        cstor("Feasibility_check_failed", {Dv::tcstor("string")}),
    };
    Dv::declare({status_d});

    Dv::Decl meta_d{unit, "meta", {term}, std::vector<Dv::Cstor_decl>{}, false};
    meta_d.def = std::vector<Dv::Cstor_decl>{
        cstor("Null", {}),
        cstor("Bool", {Dv::tcstor("bool")}),
        cstor("Int", {Dv::tcstor("Util_braxel.Z.t")}),
        cstor("Real", {Dv::tcstor("Util_braxel.Q.t")}),
        cstor("String", {Dv::tcstor("string")}),
        cstor("Assoc", {entries}),
        cstor("Term", {Dv::tvar(term)}),
        cstor("List", {Dv::tcstor("list", {meta_t})}),
    };
    Dv::declare({meta_d});

    Dv::Decl t_d{unit, "t_poly", {term, ty}, std::vector<std::pair<std::string, Dv::Texpr>>{}, false};
    t_d.def = std::vector<std::pair<std::string, Dv::Texpr>>{
        {"constraints", Dv::tcstor("list", {Dv::tvar(term)})},
        {"invariant", Dv::tvar(term)},
        {"meta", entries},
        {"status", Dv::tcstor("status", {Dv::tvar(term), Dv::tvar(ty)})},
    };
    Dv::declare({t_d});
  });
}

}  // namespace orvanex::api::common::Region
