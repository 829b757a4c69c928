// A proof-search report: the array of its timestamped MIR events, in order.
// Braxel: the array itself (the record is unboxed).  Printed as
// { events = [|...|] }.  Payload of the "report" artifact kind; results carry
// reports only as archives of bytes.
#pragma once

#include <string>

#include "api/report/atomic_event.hpp"
#include "api/report/event.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report::Report {

namespace Dv = orvanekit::derive;

using event = Event::t_linear<Atomic_event::Mir::t>;

void pp_event(Dv::Formatter& f, const event& ev);
std::string show_event(const event& ev);
Dv::Immediate event_to_braxel(Dv::Encoder& e, const event& ev);
event event_of_braxel(Dv::Decoder& d, Dv::Offset o);

struct t {
  Dv::Array<event> events;
};

constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return unboxed(info("Orvanex_api_report__Report", "t"), field("events", &t::events).as_instance("event"));
}

// The generic walkers over the description (instantiated in report.cpp).
void pp(Dv::Formatter& f, const t& r);
std::string show(const t& r);
Dv::Immediate to_braxel(Dv::Encoder& e, const t& r);
// The decoder must carry the MIR term and type states.
t of_braxel(Dv::Decoder& d, Dv::Offset o);

// Registers event and t, once.
void init();

}  // namespace orvanex::api::report::Report
