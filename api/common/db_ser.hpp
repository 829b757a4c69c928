// The serialised form of a reasoning database that a task carries: the list
// of its operations, each held by content address (a typed pointer into the
// content-addressed store), never inline.
//
// Braxel: the record [ops], `ops` being the array of the operations' store
// keys (each a tag 7 around the key's text, shared through the key's codec
// cells).  Writing, reading and printing deal with keys alone: no operation
// is encoded, decoded, printed or fetched, and the parameter functions that
// the companions take are never called.  The record's companions are the
// generic walkers over its description (a pointer is walked as the key it is).
#pragma once

#include <string>
#include <vector>

#include "api/ca_store/ca_ptr.hpp"
#include "api/ca_store/key.hpp"
#include "api/common/companions.hpp"
#include "api/common/db_op.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::common::Db_ser {

// A pointer to a value of type A held in the store.
template <class A>
using ca_ptr = ca_store::Ca_ptr::t<A>;

template <class Tm, class Ty>
struct t_poly {
  std::vector<ca_ptr<Db_op::t_poly<Tm, Ty>>> ops;
};

// ---- ca_ptr ----

// The key, through the key's writer; the writer for A is not called.
template <class W>
Immediate ca_ptr_to_braxel(const W&, Encoder& e, const ca_store::Ca_ptr::Raw::t& p) {
  return ca_store::Ca_ptr::Raw::to_braxel(e, p);
}
// The key read at the offset; the reader for A is not called.
template <class R>
ca_store::Ca_ptr::Raw::t ca_ptr_of_braxel(const R&, Decoder& d, Offset o) {
  return ca_store::Ca_ptr::Raw::of_braxel(d, o);
}
// The key's text; the printer for A is not called.
template <class P>
void pp_ca_ptr(const P&, Formatter& f, const ca_store::Ca_ptr::Raw::t& p) {
  ca_store::Ca_ptr::Raw::pp(f, p);
}

// ---- t_poly ----

// A pointer's C++ type does not say what it points to: `ops` is registered as
// the source writes it, ('term, 'ty) Db_op.t_poly ca_ptr list.
orvanekit::derive::Texpr ops_texpr(const orvanekit::derive::Info& owner);

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_common__Db_ser", "t_poly").params("term", "ty"),
                field("ops", &t_poly<Tm, Ty>::ops).registered_as(&ops_texpr));
}

// pp_t_poly, show_t_poly, t_poly_to_braxel and t_poly_of_braxel (the term and
// type are the readers' result types).
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// Registers ca_ptr, then t_poly, once.
void init();

}  // namespace orvanex::api::common::Db_ser
