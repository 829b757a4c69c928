/*
 * Implements the non-template parts of the report library: the title printer, the MIR instances of
 * atomic and report events, and the once-only registrations. Each registration declares either a
 * type's own description or an alias built by hand from type expressions. The library init
 * declares Expansion, Instantiation and Smt_proof, then runs Rtext, Atomic_event, Event and Report
 * in that order; Report's alias names Event.t_linear and Atomic_event.Mir.t, both declared by
 * earlier steps.
 */
#include "api/report/report.hpp"

#include <mutex>
#include <string_view>

#include "api/report/expansion.hpp"
#include "api/report/instantiation.hpp"
#include "api/report/report_init.hpp"
#include "api/report/smt_proof.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report {

namespace Dv = orvanekit::derive;

namespace {
// Prefixes the name, so var("term") gives "_tyreg_poly_term", which matches the parameter names
// passed to alias_decl below.
Dv::Texpr var(const char* n) { return Dv::tvar(std::string("_tyreg_poly_") + n); }
// With no arguments this names a plain type, as the MIR term and type names below do.
Dv::Texpr c(std::string name, std::vector<Dv::Texpr> args = {}) { return Dv::tcstor(std::move(name), std::move(args)); }
Dv::Texpr list(Dv::Texpr x) { return c("list", {std::move(x)}); }
}  // namespace

// ---- Atomic events ----

namespace Atomic_event {

// Each newline starts a new line of the vertical box. For example, "a\nb" prints a quote, "a", a
// break, "b" and a quote. "a\n" prints no empty last line, because rest becomes empty after the
// break. An empty string prints just the two quotes.
void pp_msg(Dv::Formatter& f, const std::string& s) {
  f.string("\"");
  f.printf("@[");
  f.printf("@[<v>");
  std::string_view rest(s);
  bool first = true;
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    std::string_view piece = rest.substr(0, nl);
    if (!first) f.printf("@,");
    first = false;
    f.string(piece);
    // Without this break, nl + 1 would wrap npos around to 0, and the loop would never end.
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
  }
  f.printf("@]@]");
  f.string("\"");
}

namespace Mir {
// Each MIR printer and codec is passed twice, because Mir.t uses MIR terms and types both for the
// goals and for the rules.
void pp(Dv::Formatter& f, const t& v) { pp_poly(mir::Term::pp, mir::Type::pp, mir::Term::pp, mir::Type::pp, f, v); }
std::string show(const t& v) { return show_poly(mir::Term::pp, mir::Type::pp, mir::Term::pp, mir::Type::pp, v); }
Dv::Immediate to_braxel(Dv::Encoder& e, const t& v) {
  return poly_to_braxel(mir::Term::to_braxel, mir::Type::to_braxel, mir::Term::to_braxel, mir::Type::to_braxel, e, v);
}
t of_braxel(Dv::Decoder& d, Dv::Offset o) {
  return poly_of_braxel(mir::Term::of_braxel, mir::Type::of_braxel, mir::Term::of_braxel, mir::Type::of_braxel, d, o);
}
}  // namespace Mir

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string unit = "Orvanex_api_report__Atomic_event";
    // The model alias has two parameters and points to the common Model.t_poly. Mir.t is declared
    // after poly, the type it applies.
    Dv::declare({Dv::alias_decl(unit, "model", {"_tyreg_poly_term", "_tyreg_poly_ty"},
                                c("Orvanex_api_common.Model.t_poly", {var("term"), var("ty")}))});
    Dv::declare_types<poly<Dv::P<0>, Dv::P<1>, Dv::P<2>, Dv::P<3>>>();
    Dv::declare({Dv::alias_decl(unit, "Mir.t", {},
                                c("poly", {c("Orvanex_api_mir.Term.t"), c("Orvanex_api_mir.Type.t"),
                                           c("Orvanex_api_mir.Term.t"), c("Orvanex_api_mir.Type.t")}))});
  });
}

}  // namespace Atomic_event

// ---- Events ----

namespace Event {
void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Dv::declare_types<t_linear<Dv::P<0>>>();
    Dv::declare_types<t_tree<Dv::P<0>, Dv::P<1>>>();
  });
}
}  // namespace Event

// ---- Rich text ----

namespace Rtext {
void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string unit = "Orvanex_api_report__Rtext";
    // Rtext.t is declared as a list of item over the term parameter, together with item's own
    // description.
    Dv::Decl text = Dv::alias_decl(unit, "t", {"_tyreg_poly_term"}, list(c("item", {var("term")})));
    Dv::declare({std::move(text), Dv::decl_of<item<Dv::P<0>>>()});
  });
}
}  // namespace Rtext

// ---- Reports ----

namespace Report {

// A report event is a linear event stream over MIR atomic events, so every event companion hands
// on the matching Mir function.
void pp_event(Dv::Formatter& f, const event& ev) { Event::pp_t_linear(Atomic_event::Mir::pp, f, ev); }
std::string show_event(const event& ev) { return Event::show_t_linear(Atomic_event::Mir::pp, ev); }
Dv::Immediate event_to_braxel(Dv::Encoder& e, const event& ev) {
  return Event::t_linear_to_braxel(Atomic_event::Mir::to_braxel, e, ev);
}
event event_of_braxel(Dv::Decoder& d, Dv::Offset o) {
  return Event::t_linear_of_braxel(Atomic_event::Mir::of_braxel, d, o);
}

void pp(Dv::Formatter& f, const t& r) { Dv::pp(f, r); }
std::string show(const t& r) { return Dv::show(r); }
Dv::Immediate to_braxel(Dv::Encoder& e, const t& r) { return Dv::to_braxel(e, r); }
t of_braxel(Dv::Decoder& d, Dv::Offset o) { return Dv::of_braxel<t>(d, o); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The event alias is declared before t's description.
    Dv::declare({Dv::alias_decl("Orvanex_api_report__Report", "event", {},
                                c("Event.t_linear", {c("Atomic_event.Mir.t")}))});
    Dv::declare_types<t>();
  });
}

}  // namespace Report

// ---- The library ----

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Dv::declare_types<Expansion::t<Dv::P<0>>>();
    Dv::declare_types<Instantiation::t<Dv::P<0>>>();
    Dv::declare_types<Smt_proof::t<Dv::P<0>>>();
    Rtext::init();
    Atomic_event::init();
    Event::init();
    Report::init();
  });
}

}  // namespace orvanex::api::report
