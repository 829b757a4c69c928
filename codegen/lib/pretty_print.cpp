/*
 * Prints MIR types, terms, function decompositions and declarations as nested records in the
 * formatter's box notation, where each %a takes a printer and then its value. pp_type and pp_term
 * hand themselves to the header's view printers as the sub-printer, so recursion through a type or
 * term comes back here at each level. The region and declaration printers in the anonymous
 * namespace build on those two. Lists go through items, which puts one separator between each two
 * elements, and every recursive printer opens a Depth_guard per level.
 */
#include "codegen/lib/pretty_print.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/builtin.hpp"
#include "api/base/uid_set.hpp"
#include "api/base/util_braxel.hpp"
#include "api/common/decl.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/model.hpp"
#include "api/common/region.hpp"
#include "kit/common/match.hpp"
#include "kit/common/stack.hpp"

namespace orvanex::codegen::Pretty_print {

namespace {

namespace Cmn = orvanex::api::common;
namespace TV = orvanex::api::Ty_view;
namespace Uid = orvanex::api::Uid;
namespace Region = Cmn::Region;
using detail::items;
using detail::Sep;
using term = Mir_term::t;
using ty = Mir_type::t;
using region = Region::t_poly<term, ty>;
using meta = Region::meta<term>;
using entry = std::pair<std::string, meta>;
using var = Cmn::Var::t_poly<ty>;

void pp_int(Formatter& f, const std::int64_t& n) { f.printf("%d", n); }
// Arrow labels of MIR types are the unit value, so every arrow shows "()" in its label place.
void pp_label(Formatter& f, const Mir_type::unit&) { f.printf("()"); }
void pp_uid(Formatter& f, const Uid::t& u) { Uid::pp_full(f, u); }

// "{ id = x; ty = ... }": the arguments of functions and decompositions.
void pp_arg(Formatter& f, const var& v) { f.printf("@[<hv 2>{ id =@ %a;@ ty =@ %a }@]", pp_uid, v.id, pp_type, v.ty); }

// ---- Regions ----

void pp_meta(Formatter& f, const meta& m);

// A region meta entry prints as its key, quoted by %S, then a colon and its value, breaking after
// the colon when the line is full.
void pp_entry(Formatter& f, const entry& e) { f.printf("@[<hv 2>%S:@ %a@]", e.first, pp_meta, e.second); }

void pp_meta(Formatter& f, const meta& m) {
  // pp_meta recurses through Assoc entries and List items, and this guard makes a deeply nested
  // meta value raise instead of exhausting the stack.
  orvanekit::common::Depth_guard guard;
  orvanekit::common::match(
      m, [&](const Region::Null&) { f.printf("Null"); },
      [&](const Region::Bool& x) { f.printf("Bool %b", x.b); },
      [&](const Region::Int& x) { f.printf("Int %s", api::Util_braxel::Z::show(x.z)); },
      [&](const Region::Real& x) { f.printf("Real %s", api::Util_braxel::Q::show(x.q)); },
      [&](const Region::String& x) { f.printf("String %S", x.s); },
      [&](const Region::Assoc<term>& x) {
        // Entries are separated by ";" and a break hint, so a short Assoc stays on one line and a
        // long one wraps.
        f.printf("@[<hv 2>Assoc@ {@[<hv>%a@]}@]", items(Sep::space, pp_entry), x.entries);
      },
      [&](const Region::Term<term>& x) { f.printf("@[<hv 2>Term@ %a@]", pp_term, x.t); },
      [&](const Region::List<term>& x) {
        f.printf("@[<hv 2>List@ [@[<hv>%a@]]@]", items(Sep::space, pp_meta), x.items);
      });
}

// The model printer is generic over term and type, so it is given this file's term and type
// printers.
void pp_model(Formatter& f, const Cmn::Model::t_poly<term, ty>& m) { Cmn::Model::pp_t_poly(pp_term, pp_type, f, m); }

void pp_status(Formatter& f, const Region::status<term, ty>& s) {
  orvanekit::common::match(
      s, [&](const Region::Unknown&) { f.printf("Unknown"); },
      [&](const Region::Feasible<term, ty>& x) { f.printf("@[<hv 2>Feasible@ %a@]", pp_model, x.model); },
      [&](const Region::Feasibility_check_failed& x) {
        f.printf("@[<hv 2>Feasibility_check_failed@ %S@]", x.message);
      });
}

// Constraints share lines where they fit, while meta entries sit in a vertical box separated by
// Sep::cut, so each entry starts its own line.
void pp_region(Formatter& f, const region& r) {
  f.printf(
      "@[<v 2>{ @,"
      "@[<hv 2>constraints =@ [@[<hv>%a@]]@];@,"
      "@[<hv 2>invariant =@ %a@];@,"
      "@[<hv 2>meta =@ [@[<v>%a@]]@];@,"
      "@[<hv 2>status =@ %a@]@,"
      "}@]",
      items(Sep::space, pp_term), r.constraints, pp_term, r.invariant, items(Sep::cut, pp_entry), r.meta, pp_status,
      r.status);
}

// ---- Declarations ----

void pp_doc(Formatter& f, const std::optional<std::string>& d) {
  // An absent doc prints None, and a present one prints (Some "...") with the text quoted.
  if (d)
    f.printf("(Some %S)", *d);
  else
    f.printf("None");
}

// Absent labels print None, while present ones print (Some [...]) even when the list is empty.
void pp_labels(Formatter& f, const std::optional<std::vector<Uid::t>>& l) {
  if (l)
    f.printf("@[<hv 2>(Some@ [@[<hv>%a@]])@]", items(Sep::space, pp_uid), *l);
  else
    f.printf("None");
}

// A constructor row prints its uid, optional labels, argument types and doc, one field per line.
void pp_adt_row(Formatter& f, const TV::adt_row<Uid::t, ty>& r) {
  f.printf(
      "@[<v 2>{ @,@[<hv 2>c =@ %a@];@,@[<hv 2>labels =@ %a@];@,@[<hv 2>args =@ [@[<hv>%a@]]@];@,"
      "@[<hv 2>doc =@ %a@]@,}@]",
      pp_uid, r.c, pp_labels, r.labels, items(Sep::space, pp_type), r.args, pp_doc, r.doc);
}

void pp_rec_row(Formatter& f, const TV::rec_row<Uid::t, ty>& r) {
  f.printf("@[<v 2>{ @,@[<hv 2>f =@ %a@];@,@[<hv 2>ty =@ %a@];@,@[<hv 2>doc =@ %a@]@,}@]", pp_uid, r.f, pp_type,
           r.ty, pp_doc, r.doc);
}

using ty_decl = TV::decl<Uid::t, ty, api::Void::t>;

void pp_ty_decl(Formatter& f, const ty_decl& d) {
  using Id = Uid::t;
  using Alias_target = api::Void::t;
  // Only Algebraic and Record print their rows; Builtin prints its builtin type, and Skolem and
  // Other print just their names.
  orvanekit::common::match(
      d,
      [&](const TV::Algebraic<Id, ty, Alias_target>& x) {
        f.printf("@[<hv 2>Algebraic@ [@[<v>%a@]]@]", items(Sep::cut, pp_adt_row), x.rows);
      },
      [&](const TV::Record<Id, ty, Alias_target>& x) {
        f.printf("@[<hv 2>Record@ [@[<v>%a@]]@]", items(Sep::cut, pp_rec_row), x.rows);
      },
      // An alias's target has no values: this branch is never reached.
      [&](const TV::Alias<Id, ty, Alias_target>& x) { api::Void::pp(f, x.target); },
      [&](const TV::Skolem<Id, ty, Alias_target>&) { f.printf("Skolem"); },
      [&](const TV::Builtin<Id, ty, Alias_target>& x) {
        f.printf("@[<hv 2>Builtin@ %a@]", api::Builtin::Ty::pp, x.ty);
      },
      [&](const TV::Other<Id, ty, Alias_target>&) { f.printf("Other"); });
}

// A present clique prints through Clique::pp inside pp_some's (Some ...) box, and an absent one
// prints None.
void pp_clique(Formatter& f, const std::optional<api::Clique::t>& c) {
  auto p = [](Formatter& g, const api::Clique::t& x) { api::Clique::pp(g, x); };
  detail::pp_some(p, f, c);
}

void pp_schema(Formatter& f, const Cmn::Type_schema::t_poly<ty>& s) {
  f.printf("@[<hv 2>{ @[<hv 2>params =@ [@[<hv>%a@]]@];@ @[<hv 2>ty =@ %a@] }@]", items(Sep::space, pp_uid),
           s.params, pp_type, s.ty);
}

void pp_fun_kind(Formatter& f, const Cmn::Fun_def::fun_kind& k) {
  using Cmn::Fun_def::Fun_builtin;
  using Cmn::Fun_def::Fun_defined;
  using Cmn::Fun_def::Fun_opaque;
  orvanekit::common::match(
      k,
      [&](const Fun_defined& d) {
        // Both flags of a defined function print with %b.
        f.printf("@[<hv 2>Fun_defined@ { is_macro =@ %b;@ from_lambda =@ %b }@]", d.is_macro, d.from_lambda);
      },
      [&](const Fun_builtin& b) { f.printf("@[<hv 2>Fun_builtin@ %a@]", api::Builtin::Fun::pp, b.f); },
      [&](const Fun_opaque&) { f.printf("Fun_opaque"); });
}

void pp_fun_def(Formatter& f, const Cmn::Fun_def::t_poly<term, ty>& d) {
  // f_name is passed as a const Uid::t& to match pp_uid's parameter, and the hints field prints
  // only "...".
  f.printf(
      "@[<v 2>Fun@ { @,@[<hv 2>f_name =@ %a@];@,@[<hv 2>f_ty =@ %a@];@,@[<hv 2>f_args =@ [@[<hv>%a@]]@];@,"
      "@[<hv 2>f_body =@ %a@];@,@[<hv 2>f_clique =@ %a@];@,@[<hv 2>f_kind =@ %a@];@,@[<hv 2>f_hints =@ ...@]@,}@]",
      pp_uid, static_cast<const Uid::t&>(d.f_name), pp_schema, d.f_ty, items(Sep::space, pp_arg), d.f_args, pp_term,
      d.f_body, pp_clique, d.f_clique, pp_fun_kind, d.f_kind);
}

void pp_timeout(Formatter& f, const std::optional<std::int64_t>& t) {
  if (t)
    f.printf("(Some %d)", *t);
  else
    f.printf("None");
}

void pp_ty_def(Formatter& f, const TV::def_poly<ty>& d) {
  f.printf(
      "@[<v 2>Ty@ { @,@[<hv 2>name =@ %a@];@,@[<hv 2>params =@ [@[<hv>%a@]]@];@,@[<hv 2>decl =@ %a@];@,"
      "@[<hv 2>clique =@ %a@];@,@[<hv 2>timeout =@ %a@]@,}@]",
      pp_uid, d.name, items(Sep::space, pp_uid), d.params, pp_ty_decl, d.decl, pp_clique, d.clique, pp_timeout,
      d.timeout);
}

}  // namespace

void pp_type(Formatter& f, const Mir_type::t& t) {
  orvanekit::common::Depth_guard guard;
  auto view = [](Formatter& g, const Mir_type::view& v) { pp_ty_view(pp_label, pp_uid, pp_type, g, v); };
  // The view lambda instantiates pp_ty_view with the unit label printer, full uids for type
  // variables and pp_type itself for sub-types, so each nested type comes back here and opens
  // another guard.
  f.printf("@[<hv 2>{ @[<v>@[<hv 2>view =@ %a@];@ @[<h 2>generation =@ %a@]@] }@]", view, t->view, pp_int,
           t->generation);
}

void pp_term(Formatter& f, const Mir_term::t& x) {
  orvanekit::common::Depth_guard guard;
  auto view = [](Formatter& g, const Mir_term::V::view& v) { pp_term_view(pp_term, g, v); };
  // The anchor's file name and number are left out.
  auto anchor = [](Formatter& g, const std::optional<api::Sub_anchor::t>& a) {
    if (a)
      g.printf("(Some %a)", [](Formatter& h, const api::Sub_anchor::t&) { h.printf("..."); }, *a);
    else
      g.printf("None");
  };
  // @\n forces a newline after the view and after the type, so those fields never share a line,
  // while generation and sub_anchor break only when needed.
  f.printf(
      "@[<hv 2>{ @[<hv 2>view =@ %a@];@\n"
      "@[<hv 2>ty =@ %a@];@\n"
      "@[<hv 2>generation =@ %a@];@ @[<hv 2>sub_anchor =@ %a@] }@]",
      view, x->view, pp_type, x->ty, pp_int, x->generation, anchor, x->sub_anchor);
}

void pp_fun_decomp(Formatter& f, const Mir_fun_decomp::t& d) {
  // The region count comes first, cast to std::int64_t for %d: a decomposition with 3 regions
  // prints "regions = [(3 elements)" followed by the regions, one per line.
  f.printf(
      "@[<v 2>{ @,"
      "@[<hv 2>f_id =@ %a@];@,"
      "@[<hv 2>f_args =@ [@[<hv>%a@]]@];@,"
      "@[<hv 2>regions =@ [(%d elements)@  @[<v>%a@]]@]@,"
      "}@]",
      pp_uid, d.f_id, items(Sep::space, pp_arg), d.f_args, static_cast<std::int64_t>(d.regions.size()),
      items(Sep::cut, pp_region), d.regions);
}

void pp_decl(Formatter& f, const Mir_decl::t& d) {
  namespace Decl = Cmn::Decl;
  // Fun and Ty reach their own lambdas, which overload resolution prefers over the generic one;
  // every other declaration kind reaches the generic lambda and prints only a placeholder comment.
  orvanekit::common::match(
      d, [&](const Decl::Fun<term, ty>& x) { pp_fun_def(f, x.def); },
      [&](const Decl::Ty<term, ty>& x) { pp_ty_def(f, x.def); },
      [&](const auto&) { f.printf("(* Other Decl variants not implemented yet *)"); });
}

}  // namespace orvanex::codegen::Pretty_print
