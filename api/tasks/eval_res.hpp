// The evaluation result: the value, or a structured error, with the compile
// and execution times.  Braxel: [res; [compile_time; exec_time]], `res` being
// Ok (constructor 0) of the value or Error (constructor 1) of the error
// record.  Payload of the "eval_res" artifact kind.
#pragma once

#include <string>

#include "api/eval/value.hpp"
#include "api/tasks/field_ops.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error_core.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::tasks::Eval_res {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::derive::Encoder;
using Decoder = orvanekit::derive::Decoder;
using Offset = orvanekit::derive::Offset;
using Immediate = orvanekit::derive::Immediate;

using value = eval::Value::t;
void pp_value(Formatter& f, const value& v);
std::string show_value(const value& v);
Immediate value_to_braxel(Encoder& e, const value& v);
value value_of_braxel(Decoder& d, Offset o);

struct stats {
  double compile_time;
  double exec_time;
};

// A time in seconds, printed by the kit's duration printer.
struct Pp_duration {
  template <class Ps>
  void operator()(Formatter& f, const double& seconds, const Ps&) const {
    pp_duration(f, seconds);
  }
  static void pp_duration(Formatter& f, const double& seconds);
};

constexpr auto describe(orvanekit::derive::Tag<stats>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_tasks__Eval_res", "stats"),
                field("compile_time", &stats::compile_time).printed_by(Pp_duration{}),
                field("exec_time", &stats::exec_time).printed_by(Pp_duration{}));
}
// Each time by the kit's duration printer: { compile_time = 4.20ms; exec_time = 1s }.
void pp_stats(Formatter& f, const stats& s);
std::string show_stats(const stats& s);
Immediate stats_to_braxel(Encoder& e, const stats& s);
stats stats_of_braxel(Decoder& d, Offset o);

// Unboxed: written as its value alone, printed as the record { v = ... }.
struct success {
  value v;
};

// The alias `value`: the value's own printer and codecs.
inline constexpr orvanekit::derive::Ops<value> value_ops{
    "Orvanex_api_tasks__Eval_res", "value", &eval::Value::pp, nullptr, nullptr, &eval::Value::to_braxel,
    &eval::Value::of_braxel};

constexpr auto describe(orvanekit::derive::Tag<success>) {
  using namespace orvanekit::derive;
  return unboxed(info("Orvanex_api_tasks__Eval_res", "success"), field("v", &success::v).with_ops(value_ops));
}
void pp_success(Formatter& f, const success& s);
std::string show_success(const success& s);
Immediate success_to_braxel(Encoder& e, const success& s);
success success_of_braxel(Decoder& d, Offset o);

// `res` is the error module's result: printed by its result printer, boxed
// ("(@[Ok %a@])" or "(@[Error %a@])"), and registered as "success Error.result".
struct Pp_res {
  template <class Ps>
  void operator()(Formatter& f, const orvanekit::error::Error_core::result<success>& r, const Ps&) const {
    pp_res(f, r);
  }
  static void pp_res(Formatter& f, const orvanekit::error::Error_core::result<success>& r);
};
orvanekit::derive::Texpr res_texpr(const orvanekit::derive::Info& owner);

struct t {
  orvanekit::error::Error_core::result<success> res;
  Eval_res::stats stats;
};

constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_tasks__Eval_res", "t"),
                field("res", &t::res).printed_by(Pp_res{}).registered_as(&res_texpr),
                field("stats", &t::stats));
}
void pp(Formatter& f, const t& r);
std::string show(const t& r);
Immediate to_braxel(Encoder& e, const t& r);
t of_braxel(Decoder& d, Offset o);

// Registers value, stats, success and t, once.
void init();

}  // namespace orvanex::api::tasks::Eval_res
