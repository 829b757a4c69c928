// A proof-search report: the array of its timestamped MIR events, in order.
// Braxel: the array itself (the record is unboxed).  Printed as
// { events = [|...|] }.  Payload of the "report" artifact kind; results carry
// reports only as archives of bytes.
#pragma once

#include <string>
#include <vector>

#include "api/report/atomic_event.hpp"
#include "api/report/event.hpp"

namespace orvanex::api::report::Report {

namespace S = proof::support;

using event = Event::t_linear<Atomic_event::Mir::t>;

void pp_event(S::Formatter& f, const event& ev);
std::string show_event(const event& ev);
S::Immediate event_to_braxel(S::Encoder& e, const event& ev);
event event_of_braxel(S::Decoder& d, S::Offset o);

struct t {
  std::vector<event> events;
};

void pp(S::Formatter& f, const t& r);
std::string show(const t& r);
S::Immediate to_braxel(S::Encoder& e, const t& r);
// The decoder must carry the MIR term and type states.
t of_braxel(S::Decoder& d, S::Offset o);

// Registers event and t, once.
void init();

}  // namespace orvanex::api::report::Report
