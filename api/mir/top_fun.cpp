/*
 * Defines top-level functions: a list of MIR variables paired with a MIR term. It provides their
 * equality, printer, braxel codec and one-time registration. Equality checks the parameter counts
 * first, then compares each parameter with Var::equal, then the bodies. The writer produces the
 * array [parameters; body], and the reader reads the parameters and then the body. init runs
 * Var::init and Term::init before filling the codec cell.
 */
#include "api/mir/top_fun.hpp"

#include <array>
#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::mir::Top_fun {

namespace Dv = orvanekit::derive;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;


// Written by hand: the generic pair layouts, but MIR variables publish no
// operations to the walkers.
bool equal(const t& a, const t& b) {
  // Different parameter counts make the pairs unequal before any element is compared.
  if (a.first.size() != b.first.size()) return false;
  for (std::size_t i = 0; i < a.first.size(); ++i)
    if (!Var::equal(a.first[i], b.first[i])) return false;
  return Term::equal(a.second, b.second);
}

void pp(Formatter& f, const t& x) {
  f.printf("(@[");
  f.printf("@[<2>[");
  bool first = true;
  for (const auto& v : x.first) {
    // The separator goes only between items, so no parameters prints as ([], body) and one
    // parameter has no separator.
    if (!first) f.printf(";@ ");
    first = false;
    Var::pp(f, v);
  }
  f.printf("@,]@]");
  f.printf(",@ ");
  Term::pp(f, x.second);
  f.printf("@])");
}

std::string show(const t& x) {
  return orvanekit::pp::render([&](orvanekit::pp::Formatter& f) { pp(f, x); });
}

namespace {
Immediate to_impl(Encoder& e, const t& x) {
  // The body is encoded before the parameter list, but each is stored in its own slot, so the
  // array order stays [parameters; body].
  std::array<Immediate, 2> items;
  items[1] = Term::to_braxel(e, x.second);
  std::vector<Immediate> params;
  params.reserve(x.first.size());
  for (const auto& v : x.first) params.push_back(Var::to_braxel(e, v));
  items[0] = Enc::list(e, std::span<const Immediate>(params));
  return Enc::array(e, std::span<const Immediate>(items));
}
t of_impl(Decoder& d, Offset o) {
  Dec::cursor c = Dec::array(d, o);
  // An array of any length other than two fails as a malformed pair.
  if (c.num_items != 2) Dv::read_detail::fail_pair();
  auto params = Dec::list_of([](Decoder& dd, Offset oo) { return Var::of_braxel(dd, oo); }, d, c.off);
  // Advances the cursor past the parameter list so that c.off points at the body.
  Dec::consume(c);
  Term::t body = Term::of_braxel(d, c.off);
  return t{std::move(params), std::move(body)};
}
}  // namespace
Dv::Codec_cells<t> codec_cell{&to_impl, &of_impl, {"src/lib/mir/top_fun", 1, 0}};

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Var::init();
    Term::init();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api_mir__Top_fun", "t", {},
                                Dv::ttuple({Dv::tcstor("list", {Dv::tcstor("Var.t")}), Dv::tcstor("Term.t")}))});
  });
}

}  // namespace orvanex::api::mir::Top_fun
