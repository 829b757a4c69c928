// The serialised form of a reasoning database that a task carries: the list
// of its operations, each held by content address (a typed pointer into the
// content-addressed store), never inline.
//
// Braxel: the record [ops], `ops` being the array of the operations' store
// keys (each a tag 7 around the key's text, shared through the key's codec
// cells).  Writing, reading and printing deal with keys alone: no operation
// is encoded, decoded, printed or fetched, and the parameter functions that
// the companions take are never called.
#pragma once

#include <string>
#include <vector>

#include "api/ca_store/ca_ptr.hpp"
#include "api/ca_store/key.hpp"
#include "api/common/companions.hpp"
#include "api/common/db_op.hpp"

namespace orvanex::api::common::Db_ser {

// A pointer to a value of type A held in the store.
template <class A>
using ca_ptr = ca_store::Ca_ptr::t<A>;

template <class Tm, class Ty>
struct t_poly {
  std::vector<ca_ptr<Db_op::t_poly<Tm, Ty>>> ops;
};

// ---- ca_ptr ----

Immediate ca_ptr_to_braxel_(Encoder& e, const ca_store::Ca_ptr::Raw::t& p);
ca_store::Ca_ptr::Raw::t ca_ptr_of_braxel_(Decoder& d, Offset o);
void pp_ca_ptr_(Formatter& f, const ca_store::Ca_ptr::Raw::t& p);

// The key, through the key's writer; the writer for A is not called.
template <class W>
Immediate ca_ptr_to_braxel(const W&, Encoder& e, const ca_store::Ca_ptr::Raw::t& p) {
  return ca_ptr_to_braxel_(e, p);
}
// The key read at the offset; the reader for A is not called.
template <class R>
ca_store::Ca_ptr::Raw::t ca_ptr_of_braxel(const R&, Decoder& d, Offset o) {
  return ca_ptr_of_braxel_(d, o);
}
// The key's text; the printer for A is not called.
template <class P>
void pp_ca_ptr(const P&, Formatter& f, const ca_store::Ca_ptr::Raw::t& p) {
  pp_ca_ptr_(f, p);
}

// ---- t_poly ----

namespace detail {
using ptrs = std::vector<ca_store::Ca_ptr::Raw::t>;
Immediate to_braxel(Encoder& e, const ptrs& ops);
ptrs of_braxel(Decoder& d, Offset o);
void pp(Formatter& f, const ptrs& ops);
}  // namespace detail

template <class P, class Q, class Tm, class Ty>
void pp_t_poly(const P&, const Q&, Formatter& f, const t_poly<Tm, Ty>& l) {
  detail::pp(f, l.ops);
}

template <class P, class Q, class Tm, class Ty>
std::string show_t_poly(const P& pp_term, const Q& pp_ty, const t_poly<Tm, Ty>& l) {
  return render([&](Formatter& f) { pp_t_poly(pp_term, pp_ty, f, l); });
}

template <class W, class V, class Tm, class Ty>
Immediate t_poly_to_braxel(const W&, const V&, Encoder& e, const t_poly<Tm, Ty>& l) {
  return detail::to_braxel(e, l.ops);
}

// The term and type are the readers' result types.
template <class R, class S>
auto t_poly_of_braxel(const R&, const S&, Decoder& d, Offset o)
    -> t_poly<std::remove_cvref_t<std::invoke_result_t<const R&, Decoder&, Offset>>,
              std::remove_cvref_t<std::invoke_result_t<const S&, Decoder&, Offset>>> {
  return {detail::of_braxel(d, o)};
}

// Registers ca_ptr, then t_poly, once.
void init();

}  // namespace orvanex::api::common::Db_ser
