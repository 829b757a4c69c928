// The proof-obligation task: one obligation with the database operations that
// set up its context (held by store key), a symbol text and a count.
// Braxel: [from_sym; count; db; po].  Printed as a record.  Payload of the
// "po_task" artifact kind through its MIR instance.
#pragma once

#include <cstdint>
#include <string>

#include "api/common/db_ser.hpp"
#include "api/common/proof_obligation.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/proof/support.hpp"

namespace orvanex::api::tasks::PO_task {

namespace S = proof::support;

template <class Tm, class Ty>
struct t_poly {
  std::string from_sym;
  std::int64_t count;
  common::Db_ser::t_poly<Tm, Ty> db;
  common::Proof_obligation::t_poly<Tm, Ty> po;
};

template <class PTm, class PTy, class Tm, class Ty>
void pp_t_poly(const PTm& pt, const PTy& py, S::Formatter& f, const t_poly<Tm, Ty>& x) {
  S::pp_record(f, [&](S::Fields& fs) {
    fs("from_sym", [&] { f.printf("%S", x.from_sym); });
    fs("count", [&] { f.printf("%d", x.count); });
    fs("db", [&] { common::Db_ser::pp_t_poly(pt, py, f, x.db); });
    fs("po", [&] { common::Proof_obligation::pp_t_poly(pt, py, f, x.po); });
  });
}

template <class PTm, class PTy, class Tm, class Ty>
std::string show_t_poly(const PTm& pt, const PTy& py, const t_poly<Tm, Ty>& x) {
  return S::render([&](S::Formatter& f) { pp_t_poly(pt, py, f, x); });
}

template <class WTm, class WTy, class Tm, class Ty>
S::Immediate t_poly_to_braxel(const WTm& wt, const WTy& wy, S::Encoder& e, const t_poly<Tm, Ty>& x) {
  std::array<S::Immediate, 4> a;
  a[3] = common::Proof_obligation::t_poly_to_braxel(wt, wy, e, x.po);
  a[2] = common::Db_ser::t_poly_to_braxel(wt, wy, e, x.db);
  a[1] = S::Imm::int64(x.count);
  a[0] = S::Imm::string(x.from_sym);
  return S::write_array(e, a);
}

template <class RTm, class RTy>
auto t_poly_of_braxel(const RTm& rt, const RTy& ry, S::Decoder& d, S::Offset o)
    -> t_poly<S::read_t<RTm>, S::read_t<RTy>> {
  S::D::cursor c = S::D::array(d, o);
  auto from_sym = S::next(d, c, S::read_string);
  auto count = S::next(d, c, S::read_int);
  auto db = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return common::Db_ser::t_poly_of_braxel(rt, ry, d2, io); });
  auto po = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
    return common::Proof_obligation::t_poly_of_braxel(rt, ry, d2, io);
  });
  return {std::move(from_sym), count, std::move(db), std::move(po)};
}

namespace Mir {
using t = t_poly<mir::Term::t, mir::Type::t>;
void pp(S::Formatter& f, const t& x);
std::string show(const t& x);
S::Immediate to_braxel(S::Encoder& e, const t& x);
// The decoder must carry the MIR term and type states.
t of_braxel(S::Decoder& d, S::Offset o);
}  // namespace Mir

// Registers t_poly and Mir.t, once.
void init();

}  // namespace orvanex::api::tasks::PO_task
