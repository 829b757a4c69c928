// Operations on the reasoning database: enabling and disabling symbols,
// adding declarations, adding rewrite rules, triggers and elimination rules
// under a pattern head, adding a count function, setting admission hints,
// setting the rules of a theorem, adding an instantiation rule, and adding
// the triggers or rewrite rules of a rule specification.
//
// Braxel: constructor <index> with its one or two arguments in order (never
// one pair), written with the second argument encoded first; lists are
// arrays.  Reading wants a constructor with arguments, an index from 0 to 15
// and at least the operation's number of arguments (extra ones are ignored).
// Names print bare; a two-argument operation prints its arguments as two.
// No equality.  Every companion is the generic walkers' over the description.
#pragma once

#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/admission.hpp"
#include "api/common/companions.hpp"
#include "api/common/decl.hpp"
#include "api/common/elimination_rule.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/instantiation_rule.hpp"
#include "api/common/pattern_head.hpp"
#include "api/common/rewrite_rule.hpp"
#include "api/common/trigger.hpp"

namespace orvanex::api::common::Db_op {

template <class Tm, class Ty>
struct Op_enable {
  std::vector<Uid::t> ids;
};
template <class Tm, class Ty>
struct Op_disable {
  std::vector<Uid::t> ids;
};
template <class Tm, class Ty>
struct Op_add_decls {
  std::vector<Decl::t_poly<Tm, Ty>> decls;
};
template <class Tm, class Ty>
struct Op_add_rw {
  Pattern_head::t_poly<Ty> head;
  Rewrite_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_fc_trigger {
  Pattern_head::t_poly<Ty> head;
  Trigger::t_poly<Ty> trigger;
};
template <class Tm, class Ty>
struct Op_add_elim {
  Pattern_head::t_poly<Ty> head;
  Elimination_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_gen_trigger {
  Pattern_head::t_poly<Ty> head;
  Trigger::t_poly<Ty> trigger;
};
template <class Tm, class Ty>
struct Op_add_count_fun {
  Uid::t id;
  Fun_def::t_poly<Tm, Ty> def;
};
template <class Tm, class Ty>
struct Op_set_admission {
  Uid::t id;
  Admission::t admission;
};
template <class Tm, class Ty>
struct Op_set_thm_as_rw {
  Uid::t thm;
  std::vector<Rewrite_rule::t_poly<Tm, Ty>> rules;
};
template <class Tm, class Ty>
struct Op_set_thm_as_fc {
  Uid::t thm;
  std::vector<Instantiation_rule::t_poly<Tm, Ty>> rules;
};
template <class Tm, class Ty>
struct Op_set_thm_as_elim {
  Uid::t thm;
  std::vector<Elimination_rule::t_poly<Tm, Ty>> rules;
};
template <class Tm, class Ty>
struct Op_set_thm_as_gen {
  Uid::t thm;
  Instantiation_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_instantiation_rule {
  Instantiation_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_rule_spec_fc_triggers {
  Uid::t spec;
  std::vector<Trigger::t_poly<Ty>> triggers;
};
template <class Tm, class Ty>
struct Op_add_rule_spec_rw {
  Uid::t spec;
  std::vector<Rewrite_rule::t_poly<Tm, Ty>> rules;
};

template <class Tm, class Ty>
using base = std::variant<Op_enable<Tm, Ty>, Op_disable<Tm, Ty>, Op_add_decls<Tm, Ty>, Op_add_rw<Tm, Ty>,
                          Op_add_fc_trigger<Tm, Ty>, Op_add_elim<Tm, Ty>, Op_add_gen_trigger<Tm, Ty>,
                          Op_add_count_fun<Tm, Ty>, Op_set_admission<Tm, Ty>, Op_set_thm_as_rw<Tm, Ty>,
                          Op_set_thm_as_fc<Tm, Ty>, Op_set_thm_as_elim<Tm, Ty>, Op_set_thm_as_gen<Tm, Ty>,
                          Op_add_instantiation_rule<Tm, Ty>, Op_add_rule_spec_fc_triggers<Tm, Ty>,
                          Op_add_rule_spec_rw<Tm, Ty>>;

template <class Tm, class Ty>
struct t_poly : base<Tm, Ty> {
  using base<Tm, Ty>::base;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  constexpr auto uid = [](auto ptr) { return arg(ptr).as("Orvanex_api.Uid.t"); };
  return variant(
      info("Orvanex_api_common__Db_op", "t_poly").loc("src/lib/common/db_op", 2, 0, 1276).params("term", "ty"),
      args<Op_enable<Tm, Ty>>("Op_enable", uid(&Op_enable<Tm, Ty>::ids)),
      args<Op_disable<Tm, Ty>>("Op_disable", uid(&Op_disable<Tm, Ty>::ids)),
      args<Op_add_decls<Tm, Ty>>("Op_add_decls",
                                 arg(&Op_add_decls<Tm, Ty>::decls).as("Orvanex_api_common.Decl.t_poly")),
      args<Op_add_rw<Tm, Ty>>("Op_add_rw", &Op_add_rw<Tm, Ty>::head, &Op_add_rw<Tm, Ty>::rule),
      args<Op_add_fc_trigger<Tm, Ty>>("Op_add_fc_trigger", &Op_add_fc_trigger<Tm, Ty>::head,
                                      &Op_add_fc_trigger<Tm, Ty>::trigger),
      args<Op_add_elim<Tm, Ty>>("Op_add_elim", &Op_add_elim<Tm, Ty>::head, &Op_add_elim<Tm, Ty>::rule),
      args<Op_add_gen_trigger<Tm, Ty>>("Op_add_gen_trigger", &Op_add_gen_trigger<Tm, Ty>::head,
                                       &Op_add_gen_trigger<Tm, Ty>::trigger),
      args<Op_add_count_fun<Tm, Ty>>("Op_add_count_fun", uid(&Op_add_count_fun<Tm, Ty>::id),
                                     arg(&Op_add_count_fun<Tm, Ty>::def).as("Orvanex_api_common.Fun_def.t_poly")),
      args<Op_set_admission<Tm, Ty>>("Op_set_admission", uid(&Op_set_admission<Tm, Ty>::id),
                                     arg(&Op_set_admission<Tm, Ty>::admission).as("Orvanex_api_common.Admission.t")),
      args<Op_set_thm_as_rw<Tm, Ty>>("Op_set_thm_as_rw", uid(&Op_set_thm_as_rw<Tm, Ty>::thm),
                                     &Op_set_thm_as_rw<Tm, Ty>::rules),
      args<Op_set_thm_as_fc<Tm, Ty>>("Op_set_thm_as_fc", uid(&Op_set_thm_as_fc<Tm, Ty>::thm),
                                     &Op_set_thm_as_fc<Tm, Ty>::rules),
      args<Op_set_thm_as_elim<Tm, Ty>>("Op_set_thm_as_elim", uid(&Op_set_thm_as_elim<Tm, Ty>::thm),
                                       &Op_set_thm_as_elim<Tm, Ty>::rules),
      args<Op_set_thm_as_gen<Tm, Ty>>("Op_set_thm_as_gen", uid(&Op_set_thm_as_gen<Tm, Ty>::thm),
                                      &Op_set_thm_as_gen<Tm, Ty>::rule),
      args<Op_add_instantiation_rule<Tm, Ty>>("Op_add_instantiation_rule",
                                              &Op_add_instantiation_rule<Tm, Ty>::rule),
      args<Op_add_rule_spec_fc_triggers<Tm, Ty>>("Op_add_rule_spec_fc_triggers",
                                                 uid(&Op_add_rule_spec_fc_triggers<Tm, Ty>::spec),
                                                 &Op_add_rule_spec_fc_triggers<Tm, Ty>::triggers),
      args<Op_add_rule_spec_rw<Tm, Ty>>("Op_add_rule_spec_rw", uid(&Op_add_rule_spec_rw<Tm, Ty>::spec),
                                        &Op_add_rule_spec_rw<Tm, Ty>::rules));
}

// pp_t_poly, show_t_poly, map_t_poly, iter_t_poly, t_poly_to_braxel and
// t_poly_of_braxel.
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Db_op

