// The MIR modules that are a common class template taken at the MIR term and
// type (Decl, Fun_decomp, Model) are one class template, Term_type_instance,
// taken at that common template.  A module states what is its own in one
// constant: its name, the location text that its codec errors name before
// init() has run, and the common module's init.  Its header says
//
//   namespace orvanex::api::mir::NAME {
//   inline constexpr Term_type_module this_module{"NAME", "src/lib/mir/<file>", &common::NAME::init};
//   }
//   namespace orvanex::api::mir {
//   extern template class Term_type_instance<common::NAME::t_poly, NAME::this_module>;
//   }
//
// then, back in its namespace, brings in the polymorphic companions of the
// common module (`using namespace`) and gives the instance's members their
// module names: `t`, the cells `to_braxel_ref` / `of_braxel_ref`,
// `to_braxel`, `of_braxel`, `pp`, `show` and `init`.  Its source file, in
// namespace orvanex::api::mir, instantiates the template:
//
//   template class Term_type_instance<common::NAME::t_poly, NAME::this_module>;
//
// The members are defined below, out of the class, so that only that source
// file instantiates the codec and the printer.
#pragma once

#include <mutex>
#include <string>

#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::mir {

// What a module states about its instance.
struct Term_type_module {
  // The common module's name, as in "Orvanex_api_common.<name>.t_poly".
  const char* name;
  // The location that the cells' placeholders name (line 3, characters 0-5).
  orvanekit::derive::Location_text src;
  // The common module's init, run before the instance registers.
  void (*init_common)();
};

namespace term_type_detail {

// Term.of_braxel and Type.of_braxel as objects whose type is taken at Poly.
// The common module's reader t_poly_of_braxel has no parameter of a type of
// its module: these arguments are what makes argument-dependent lookup search
// Poly's namespace, as the value argument does for the printer and the writer.
template <template <class, class> class Poly>
struct Read_term {
  Term::t operator()(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o) const {
    return Term::of_braxel(d, o);
  }
};
template <template <class, class> class Poly>
struct Read_type {
  Type::t operator()(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o) const {
    return Type::of_braxel(d, o);
  }
};

}  // namespace term_type_detail

// The common class template Poly taken at the MIR term and type, with its
// codec cells, printer and start-up.
template <template <class, class> class Poly, const Term_type_module& M>
class Term_type_instance {
 public:
  using t = Poly<Term::t, Type::t>;

  // Until init() has run, the cells hold a placeholder that raises the
  // assertion failure of M.src, line 3, characters 0-5.  They are the
  // template's own and its init() fills them: a module has no cells of its
  // own that start-up could leave unfilled.  (The names refer to the cells
  // held with their codec cell, below.)
  static orvanekit::derive::Writer_cell<t>& to_braxel_ref;
  static orvanekit::derive::Reader_cell<t>& of_braxel_ref;
  static orvanekit::derive::Immediate to_braxel(orvanekit::derive::Encoder& e, const t& x) {
    return to_braxel_ref(e, x);
  }
  static t of_braxel(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o) { return of_braxel_ref(d, o); }

  static void pp(orvanekit::pp::Formatter& f, const t& x);
  static std::string show(const t& x);

  // Once: Term.init, the common module's init, the cells filled, then
  // "Orvanex_api_mir__<name>.t" registered as the alias of
  // "Orvanex_api_common.<name>.t_poly" at Term.t and Type.t.
  static void init();

 private:
  static orvanekit::derive::Immediate to_braxel_impl(orvanekit::derive::Encoder& e, const t& x);
  static t of_braxel_impl(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o);

  // The cells and the codec cell that puts the placeholders in them and fills
  // them, in one variable: the static members of a class template are
  // initialised in no set order, the members of one variable in theirs.
  static orvanekit::derive::Codec_cells<t> cells_;
};

template <template <class, class> class Poly, const Term_type_module& M>
orvanekit::derive::Codec_cells<Poly<Term::t, Type::t>> Term_type_instance<Poly, M>::cells_{
    &to_braxel_impl, &of_braxel_impl, {M.src, 3, 0}};
template <template <class, class> class Poly, const Term_type_module& M>
orvanekit::derive::Writer_cell<Poly<Term::t, Type::t>>& Term_type_instance<Poly, M>::to_braxel_ref = cells_.writer;
template <template <class, class> class Poly, const Term_type_module& M>
orvanekit::derive::Reader_cell<Poly<Term::t, Type::t>>& Term_type_instance<Poly, M>::of_braxel_ref = cells_.reader;

template <template <class, class> class Poly, const Term_type_module& M>
void Term_type_instance<Poly, M>::pp(orvanekit::pp::Formatter& f, const t& x) {
  pp_t_poly(Term::pp, Type::pp, f, x);
}

template <template <class, class> class Poly, const Term_type_module& M>
std::string Term_type_instance<Poly, M>::show(const t& x) {
  return orvanekit::pp::render([&](orvanekit::pp::Formatter& f) { pp(f, x); });
}

template <template <class, class> class Poly, const Term_type_module& M>
orvanekit::derive::Immediate Term_type_instance<Poly, M>::to_braxel_impl(orvanekit::derive::Encoder& e, const t& x) {
  return t_poly_to_braxel(Term::to_braxel, Type::to_braxel, e, x);
}

template <template <class, class> class Poly, const Term_type_module& M>
auto Term_type_instance<Poly, M>::of_braxel_impl(orvanekit::derive::Decoder& d, orvanekit::derive::Offset o) -> t {
  return t_poly_of_braxel(term_type_detail::Read_term<Poly>{}, term_type_detail::Read_type<Poly>{}, d, o);
}

template <template <class, class> class Poly, const Term_type_module& M>
void Term_type_instance<Poly, M>::init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Term::init();
    M.init_common();
    Dv::fill(cells_);
    const std::string name = M.name;
    Dv::declare({Dv::alias_decl("Orvanex_api_mir__" + name, "t", {},
                                Dv::tcstor("Orvanex_api_common." + name + ".t_poly",
                                           {Dv::tcstor("Term.t"), Dv::tcstor("Type.t")}))});
  });
}

}  // namespace orvanex::api::mir
