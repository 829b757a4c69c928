#include "api/common/db_op.hpp"

#include <mutex>
#include <optional>

#include "kit/braxel/types.hpp"
#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Db_op {

namespace detail {
void fail_op(const orvanekit::braxel::Decode::value& got) {
  std::string m = "expected value of type t_poly (defined in at ";
  m += orvanekit::derive::location_text({"src/lib/common/db_op", 2, 0, 1276});
  m += "), got ";
  m += orvanekit::braxel::Decode::show(got);
  orvanekit::braxel::Common_::fail(std::move(m));
}
}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Admission::init();
    Decl::init();
    Fun_def::init();
    Pattern_head::init();
    Trigger::init();
    Rewrite_rule::init();
    Elimination_rule::init();
    Instantiation_rule::init();
    namespace Dv = orvanekit::derive;
    const std::string term = "_tyreg_poly_term";
    const std::string ty = "_tyreg_poly_ty";
    auto uid = [] { return Dv::tcstor("Orvanex_api.Uid.t"); };
    auto list = [](Dv::Texpr x) { return Dv::tcstor("list", {std::move(x)}); };
    auto both = [&](const char* name) { return Dv::tcstor(name, {Dv::tvar(term), Dv::tvar(ty)}); };
    auto one = [&](const char* name) { return Dv::tcstor(name, {Dv::tvar(ty)}); };
    auto op = [](std::string name, std::vector<Dv::Texpr> args) {
      return Dv::Cstor_decl{std::move(name), std::move(args), std::nullopt};
    };
    Dv::Decl d{"Orvanex_api_common__Db_op", "t_poly", {term, ty},
              std::vector<Dv::Cstor_decl>{
                  op("Op_enable", {list(uid())}),
                  op("Op_disable", {list(uid())}),
                  op("Op_add_decls", {list(both("Orvanex_api_common.Decl.t_poly"))}),
                  op("Op_add_rw", {one("Pattern_head.t_poly"), both("Rewrite_rule.t_poly")}),
                  op("Op_add_fc_trigger", {one("Pattern_head.t_poly"), one("Trigger.t_poly")}),
                  op("Op_add_elim", {one("Pattern_head.t_poly"), both("Elimination_rule.t_poly")}),
                  op("Op_add_gen_trigger", {one("Pattern_head.t_poly"), one("Trigger.t_poly")}),
                  op("Op_add_count_fun", {uid(), both("Orvanex_api_common.Fun_def.t_poly")}),
                  op("Op_set_admission", {uid(), Dv::tcstor("Orvanex_api_common.Admission.t")}),
                  op("Op_set_thm_as_rw", {uid(), list(both("Rewrite_rule.t_poly"))}),
                  op("Op_set_thm_as_fc", {uid(), list(both("Instantiation_rule.t_poly"))}),
                  op("Op_set_thm_as_elim", {uid(), list(both("Elimination_rule.t_poly"))}),
                  op("Op_set_thm_as_gen", {uid(), both("Instantiation_rule.t_poly")}),
                  op("Op_add_instantiation_rule", {both("Instantiation_rule.t_poly")}),
                  op("Op_add_rule_spec_fc_triggers", {uid(), list(one("Trigger.t_poly"))}),
                  op("Op_add_rule_spec_rw", {uid(), list(both("Rewrite_rule.t_poly"))}),
              },
              false};
    Dv::declare({std::move(d)});
  });
}

}  // namespace orvanex::api::common::Db_op
