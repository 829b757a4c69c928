// The MIR modules that are a common class template taken at the MIR term and
// type (Decl, Fun_decomp, Model) all have the same shape, written once here.
//
// The module's header includes the common module's header and this one, and
// says inside namespace orvanex::api::mir::NAME
//   ORVANEX_MIR_TERM_TYPE_INSTANCE_DECLS(NAME)
// which declares
//   using t = ::orvanex::api::common::NAME::t_poly<Term::t, Type::t>;
// with the codec cells `to_braxel_ref` / `of_braxel_ref`, `to_braxel`,
// `of_braxel`, `pp`, `show` and `init`, and brings the polymorphic companions
// of the common module into scope. Its source file says, in the same namespace,
//   ORVANEX_MIR_TERM_TYPE_INSTANCE(NAME, "src/lib/mir/<file>")
// where the path is the one codec errors name before init() has run.
#pragma once

#include <mutex>
#include <string>

#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "kit/derive/derive.hpp"

#define ORVANEX_MIR_TERM_TYPE_INSTANCE_DECLS(NAME)                                                       \
  using namespace ::orvanex::api::common::NAME; /* the polymorphic companions */                         \
  using Formatter = orvanekit::pp::Formatter;                                                            \
  using Encoder = orvanekit::braxel::Encode::t;                                                          \
  using Decoder = orvanekit::braxel::Decode::t;                                                          \
  using Offset = orvanekit::braxel::Types::offset;                                                       \
  using Immediate = orvanekit::braxel::Immediate::t;                                                     \
                                                                                                         \
  using t = ::orvanex::api::common::NAME::t_poly<Term::t, Type::t>;                                      \
                                                                                                         \
  extern orvanekit::derive::Writer_cell<t> to_braxel_ref;                                                \
  extern orvanekit::derive::Reader_cell<t> of_braxel_ref;                                                \
  inline Immediate to_braxel(Encoder& e, const t& x) { return to_braxel_ref(e, x); }                     \
  inline t of_braxel(Decoder& d, Offset o) { return of_braxel_ref(d, o); }                               \
                                                                                                         \
  void pp(Formatter& f, const t& x);                                                                     \
  std::string show(const t& x);                                                                          \
                                                                                                         \
  void init();

#define ORVANEX_MIR_TERM_TYPE_INSTANCE(NAME, SRC)                                                                       \
  orvanekit::derive::Writer_cell<t> to_braxel_ref = orvanekit::derive::placeholder_writer<t>(SRC, 3, 0);                \
  orvanekit::derive::Reader_cell<t> of_braxel_ref = orvanekit::derive::placeholder_reader<t>(SRC, 3, 0);                \
                                                                                                                        \
  void pp(Formatter& f, const t& x) { pp_t_poly(Term::pp, Type::pp, f, x); }                                            \
  std::string show(const t& x) {                                                                                        \
    Formatter f;                                                                                                        \
    pp(f, x);                                                                                                           \
    return f.take_contents();                                                                                           \
  }                                                                                                                     \
                                                                                                                        \
  namespace {                                                                                                           \
  Immediate to_braxel_impl(Encoder& e, const t& x) { return t_poly_to_braxel(Term::to_braxel, Type::to_braxel, e, x); } \
  t of_braxel_impl(Decoder& d, Offset o) { return t_poly_of_braxel(Term::of_braxel, Type::of_braxel, d, o); }           \
  }                                                                                                                     \
                                                                                                                        \
  void init() {                                                                                                         \
    static std::once_flag once;                                                                                         \
    std::call_once(once, [] {                                                                                           \
      Term::init();                                                                                                     \
      ::orvanex::api::common::NAME::init();                                                                             \
      orvanekit::derive::fill_cells(to_braxel_ref, of_braxel_ref, &to_braxel_impl, &of_braxel_impl);                   \
      orvanekit::derive::declare(                                                                                       \
          {orvanekit::derive::alias_decl("Orvanex_api_mir__" #NAME, "t", {},                                            \
                                         orvanekit::derive::tcstor("Orvanex_api_common." #NAME ".t_poly",               \
                                                                   {orvanekit::derive::tcstor("Term.t"),                \
                                                                    orvanekit::derive::tcstor("Type.t")}))});           \
    });                                                                                                                 \
  }
