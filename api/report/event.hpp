// Event streams of a proof search, over any atomic event type.
//
// `t_linear`: an event is atomic, or opens a span that a later exit closes
// (EL_atomic {ts; ev}, EL_enter_span {ts; ev}, EL_exit_span {ts}).
// `t_tree`: a span carries its duration and its sub-structure
// (ET_atomic {ts; ev}, ET_span {ts; duration; ev; sub}).
// Braxel: constructors with the fields as arguments; timestamps and
// durations are 64-bit floats.  Timestamps print as local date and time,
// durations as "1m0s".
#pragma once

#include <string>
#include <variant>

#include "kit/top/duration_s.hpp"
#include "kit/top/timestamp_s.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report::Event {

using Timestamp = orvanekit::Timestamp_s::t;
using Duration = orvanekit::Duration_s::t;

template <class Ev>
struct EL_atomic {
  Timestamp ts;
  Ev ev;
};
template <class Ev>
struct EL_enter_span {
  Timestamp ts;
  Ev ev;
};
struct EL_exit_span {
  Timestamp ts;
};
template <class Ev>
struct t_linear : std::variant<EL_atomic<Ev>, EL_enter_span<Ev>, EL_exit_span> {
  using std::variant<EL_atomic<Ev>, EL_enter_span<Ev>, EL_exit_span>::variant;
};

template <class Ev>
struct ET_atomic {
  Timestamp ts;
  Ev ev;
};
template <class Ev, class Sub>
struct ET_span {
  Timestamp ts;
  Duration duration;
  Ev ev;
  Sub sub;
};
template <class Ev, class Sub>
struct t_tree : std::variant<ET_atomic<Ev>, ET_span<Ev, Sub>> {
  using std::variant<ET_atomic<Ev>, ET_span<Ev, Sub>>::variant;
};

// Timestamps and durations are plain doubles with printers and codec cells
// of their own.
inline constexpr orvanekit::derive::Ops<Timestamp> timestamp_ops{
    "Orvanekit__Timestamp_s", "t", &orvanekit::Timestamp_s::pp, nullptr, nullptr, &orvanekit::Timestamp_s::to_braxel,
    &orvanekit::Timestamp_s::of_braxel};
inline constexpr orvanekit::derive::Ops<Duration> duration_ops{
    "Orvanekit__Duration_s", "t", &orvanekit::Duration_s::pp, nullptr, nullptr, &orvanekit::Duration_s::to_braxel,
    &orvanekit::Duration_s::of_braxel};

template <class Ev>
constexpr auto describe(orvanekit::derive::Tag<t_linear<Ev>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_report__Event", "t_linear").loc("src/lib/report/event", 4, 0, 327).params("atomic_ev"),
                 inline_record<EL_atomic<Ev>>("EL_atomic", field("ts", &EL_atomic<Ev>::ts).with_ops(timestamp_ops),
                                              field("ev", &EL_atomic<Ev>::ev)),
                 inline_record<EL_enter_span<Ev>>("EL_enter_span",
                                                  field("ts", &EL_enter_span<Ev>::ts).with_ops(timestamp_ops),
                                                  field("ev", &EL_enter_span<Ev>::ev)),
                 inline_record<EL_exit_span>("EL_exit_span", field("ts", &EL_exit_span::ts).with_ops(timestamp_ops)));
}

template <class Ev, class Sub>
constexpr auto describe(orvanekit::derive::Tag<t_tree<Ev, Sub>>) {
  using namespace orvanekit::derive;
  using A = ET_atomic<Ev>;
  using Sp = ET_span<Ev, Sub>;
  return variant(info("Orvanex_api_report__Event", "t_tree").loc("src/lib/report/event", 17, 0, 288).params("atomic_ev", "sub"),
                 inline_record<A>("ET_atomic", field("ts", &A::ts).with_ops(timestamp_ops), field("ev", &A::ev)),
                 inline_record<Sp>("ET_span", field("ts", &Sp::ts).with_ops(timestamp_ops),
                                   field("duration", &Sp::duration).with_ops(duration_ops), field("ev", &Sp::ev),
                                   field("sub", &Sp::sub)));
}

// pp_t_linear, show_t_linear, map_t_linear, iter_t_linear, t_linear_to_braxel,
// t_linear_of_braxel, and the same for t_tree: the generic walkers.
ORVANEKIT_DERIVE_POLY(1, t_linear)
ORVANEKIT_DERIVE_POLY(2, t_tree)

// Registers t_linear and t_tree (from their descriptions), once.
void init();

}  // namespace orvanex::api::report::Event
