/*
 * Holds the out-of-line half of the evaluation task and result. It registers the task type and its
 * MIR instance once. It supplies the codecs and printers for the result's value, stats, success
 * and whole record. Most of these forward to the generic derive walkers; the value ones forward to
 * eval::Value. The file ends with the explicit instantiation of the task's Mir_instance.
 */
#include <mutex>

#include "api/base/stat_time.hpp"
#include "api/tasks/eval_res.hpp"
#include "api/tasks/eval_task.hpp"

namespace orvanex::api::tasks {

// ---- Evaluation task ----

namespace Eval_task {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
    Mir::instance::declare();
  });
}

}  // namespace Eval_task

// ---- Evaluation result ----

namespace Eval_res {

namespace Dv = orvanekit::derive;
namespace Err = orvanekit::error::Error_core;

// Value uses eval::Value directly rather than derive, because value is registered only as an alias
// of Orvanex_api_eval.Value.t (see init).
void pp_value(Formatter& f, const value& v) { eval::Value::pp(f, v); }
std::string show_value(const value& v) {
  return orvanekit::pp::render([&](Formatter& f) { pp_value(f, v); });
}
Immediate value_to_braxel(Encoder& e, const value& v) { return eval::Value::to_braxel(e, v); }
value value_of_braxel(Decoder& d, Offset o) { return eval::Value::of_braxel(d, o); }

// Duration fields hold seconds as a double and are printed in Stat_time's duration format, not as
// a bare number.
void Pp_duration::pp_duration(Formatter& f, const double& seconds) { Stat_time::pp_duration_s(f, seconds); }

void pp_stats(Formatter& f, const stats& s) { Dv::pp(f, s); }
std::string show_stats(const stats& s) { return Dv::show(s); }
Immediate stats_to_braxel(Encoder& e, const stats& s) { return Dv::to_braxel(e, s); }
stats stats_of_braxel(Decoder& d, Offset o) { return Dv::of_braxel<stats>(d, o); }

void pp_success(Formatter& f, const success& s) { Dv::pp(f, s); }
std::string show_success(const success& s) { return Dv::show(s); }
Immediate success_to_braxel(Encoder& e, const success& s) { return Dv::to_braxel(e, s); }
success success_of_braxel(Decoder& d, Offset o) { return Dv::of_braxel<success>(d, o); }

// pp_res prints the ok case with pp_success and the error case with Error_core's own printer.
void Pp_res::pp_res(Formatter& f, const Err::result<success>& r) { Err::pp_result(pp_success, f, r); }
Dv::Texpr res_texpr(const Dv::Info& owner) {
  // Registers the result field as Error.result applied to success, since the C++ type
  // Err::result<success> does not name it.
  return Dv::tcstor("Error.result", {Dv::type_texpr<success>(owner)});
}

void pp(Formatter& f, const t& r) { Dv::pp(f, r); }
std::string show(const t& r) { return Dv::show(r); }
Immediate to_braxel(Encoder& e, const t& r) { return Dv::to_braxel(e, r); }
t of_braxel(Decoder& d, Offset o) { return Dv::of_braxel<t>(d, o); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The value alias is declared here, with no parameters, because value has no describe of its
    // own.
    Dv::declare({Dv::alias_decl("Orvanex_api_tasks__Eval_res", "value", {}, Dv::tcstor("Orvanex_api_eval.Value.t"))});
    Dv::declare_types<stats>();
    Dv::declare_types<success>();
    Dv::declare_types<t>();
  });
}

}  // namespace Eval_res

// Emits the task's Mir_instance code in this translation unit.
template class Mir_instance<Eval_task::t_poly, Eval_task::Mir::this_module>;

}  // namespace orvanex::api::tasks
