#include <mutex>

#include "api/base/stat_time.hpp"
#include "api/tasks/eval_res.hpp"
#include "api/tasks/eval_task.hpp"
#include "api/tasks/mir_instance.hpp"

namespace orvanex::api::tasks {

// ---- Evaluation task ----

namespace Eval_task {

namespace Mir {
ORVANEX_TASKS_MIR_INSTANCE(pp_t_poly, t_poly_to_braxel, t_poly_of_braxel)
}  // namespace Mir

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
    declare_mir_instance("Orvanex_api_tasks__Eval_task", "Mir.t", "t_poly");
  });
}

}  // namespace Eval_task

// ---- Evaluation result ----

namespace Eval_res {

namespace Err = orvanekit::error::Error_core;

void pp_value(S::Formatter& f, const value& v) { eval::Value::pp(f, v); }
std::string show_value(const value& v) {
  return S::render([&](S::Formatter& f) { pp_value(f, v); });
}
S::Immediate value_to_braxel(S::Encoder& e, const value& v) { return eval::Value::to_braxel(e, v); }
value value_of_braxel(S::Decoder& d, S::Offset o) { return eval::Value::of_braxel(d, o); }

void Pp_duration::pp_duration(S::Formatter& f, const double& seconds) { Stat_time::pp_duration_s(f, seconds); }

void pp_stats(S::Formatter& f, const stats& s) { orvanekit::derive::pp(f, s); }
std::string show_stats(const stats& s) { return orvanekit::derive::show(s); }
S::Immediate stats_to_braxel(S::Encoder& e, const stats& s) { return orvanekit::derive::to_braxel(e, s); }
stats stats_of_braxel(S::Decoder& d, S::Offset o) { return orvanekit::derive::of_braxel<stats>(d, o); }

void pp_success(S::Formatter& f, const success& s) { orvanekit::derive::pp(f, s); }
std::string show_success(const success& s) { return orvanekit::derive::show(s); }
S::Immediate success_to_braxel(S::Encoder& e, const success& s) { return orvanekit::derive::to_braxel(e, s); }
success success_of_braxel(S::Decoder& d, S::Offset o) { return orvanekit::derive::of_braxel<success>(d, o); }

void pp(S::Formatter& f, const t& r) {
  S::pp_record(f, [&](S::Fields& fs) {
    fs("res", [&] { Err::pp_result(pp_success, f, r.res); });
    fs("stats", [&] { pp_stats(f, r.stats); });
  });
}
std::string show(const t& r) {
  return S::render([&](S::Formatter& f) { pp(f, r); });
}
S::Immediate to_braxel(S::Encoder& e, const t& r) {
  std::array<S::Immediate, 2> a;
  a[1] = stats_to_braxel(e, r.stats);
  a[0] = Err::result_to_braxel(success_to_braxel, e, r.res);
  return S::write_array(e, a);
}
t of_braxel(S::Decoder& d, S::Offset o) {
  S::D::cursor c = S::D::array(d, o);
  auto res = S::next(d, c, [](S::Decoder& d2, S::Offset io) { return Err::result_of_braxel(success_of_braxel, d2, io); });
  auto st = S::next(d, c, stats_of_braxel);
  return t{std::move(res), st};
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    const std::string unit = "Orvanex_api_tasks__Eval_res";
    Dv::declare({Dv::alias_decl(unit, "value", {}, Dv::tcstor("Orvanex_api_eval.Value.t"))});
    Dv::declare_types<stats>();
    Dv::declare_types<success>();
    Dv::Decl t_d{unit, "t", {}, {}, false};
    t_d.def = std::vector<std::pair<std::string, Dv::Texpr>>{
        {"res", Dv::tcstor("Error.result", {Dv::tcstor("success")})}, {"stats", Dv::tcstor("stats")}};
    Dv::declare({std::move(t_d)});
  });
}

}  // namespace Eval_res

}  // namespace orvanex::api::tasks
