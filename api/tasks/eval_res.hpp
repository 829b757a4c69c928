// The evaluation result: the value, or a structured error, with the compile
// and execution times.  Braxel: [res; [compile_time; exec_time]], `res` being
// Ok (constructor 0) of the value or Error (constructor 1) of the error
// record.  Payload of the "eval_res" artifact kind.
#pragma once

#include <string>

#include "api/eval/value.hpp"
#include "api/proof/support.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error_core.hpp"

namespace orvanex::api::tasks::Eval_res {

namespace S = proof::support;

using value = eval::Value::t;
void pp_value(S::Formatter& f, const value& v);
std::string show_value(const value& v);
S::Immediate value_to_braxel(S::Encoder& e, const value& v);
value value_of_braxel(S::Decoder& d, S::Offset o);

struct stats {
  double compile_time;
  double exec_time;
};

// A time in seconds, printed by the kit's duration printer.
struct Pp_duration {
  template <class Ps>
  void operator()(S::Formatter& f, const double& seconds, const Ps&) const {
    pp_duration(f, seconds);
  }
  static void pp_duration(S::Formatter& f, const double& seconds);
};

constexpr auto describe(orvanekit::derive::Tag<stats>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_tasks__Eval_res", "stats"),
                field("compile_time", &stats::compile_time).printed_by(Pp_duration{}),
                field("exec_time", &stats::exec_time).printed_by(Pp_duration{}));
}
// Each time by the kit's duration printer: { compile_time = 4.20ms; exec_time = 1s }.
void pp_stats(S::Formatter& f, const stats& s);
std::string show_stats(const stats& s);
S::Immediate stats_to_braxel(S::Encoder& e, const stats& s);
stats stats_of_braxel(S::Decoder& d, S::Offset o);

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
void pp_success(S::Formatter& f, const success& s);
std::string show_success(const success& s);
S::Immediate success_to_braxel(S::Encoder& e, const success& s);
success success_of_braxel(S::Decoder& d, S::Offset o);

struct t {
  orvanekit::error::Error_core::result<success> res;
  Eval_res::stats stats;
};
void pp(S::Formatter& f, const t& r);
std::string show(const t& r);
S::Immediate to_braxel(S::Encoder& e, const t& r);
t of_braxel(S::Decoder& d, S::Offset o);

// Registers value, stats, success and t, once.
void init();

}  // namespace orvanex::api::tasks::Eval_res
