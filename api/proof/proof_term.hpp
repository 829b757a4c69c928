// Proof terms: a tree of numbered nodes, each concluding a sequent and
// obtained as its view says (View), the sub-proofs being proof terms again.
//
// Braxel: the array [id; concl; view]; the view (with every sub-proof) is
// written before the conclusion and the identifier, and a sub-proof that
// occurs twice is written twice.  Printed as a record { id; concl; view }.
// No equality.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "api/common/sequent.hpp"
#include "api/proof/support.hpp"
#include "api/proof/view.hpp"

namespace orvanex::api::proof::Proof_term {

namespace S = support;

template <class Tm, class Ty>
struct t_poly {
  std::int64_t id;
  common::Sequent::t_poly<Tm> concl;
  View::t<Tm, Ty, t_poly> view;
};

template <class PTm, class PTy, class Tm, class Ty>
void pp_t_poly(const PTm& pp_tm, const PTy& pp_ty, S::Formatter& f, const t_poly<Tm, Ty>& p) {
  orvanekit::common::Depth_guard guard;
  S::pp_record(f, [&](S::Fields& fs) {
    fs("id", [&] { f.printf("%d", p.id); });
    fs("concl", [&] { common::Sequent::pp_t_poly(pp_tm, f, p.concl); });
    fs("view", [&] {
      View::pp(pp_tm, pp_ty, [&](S::Formatter& g, const t_poly<Tm, Ty>& sub) { pp_t_poly(pp_tm, pp_ty, g, sub); }, f,
               p.view);
    });
  });
}

template <class PTm, class PTy, class Tm, class Ty>
std::string show_t_poly(const PTm& pp_tm, const PTy& pp_ty, const t_poly<Tm, Ty>& p) {
  return S::render([&](S::Formatter& f) { pp_t_poly(pp_tm, pp_ty, f, p); });
}

template <class WTm, class WTy, class Tm, class Ty>
S::Immediate t_poly_to_braxel(const WTm& w_tm, const WTy& w_ty, S::Encoder& e, const t_poly<Tm, Ty>& p) {
  orvanekit::common::Depth_guard guard;
  std::array<S::Immediate, 3> items;
  items[2] = View::to_braxel(
      w_tm, w_ty, [&](S::Encoder& e2, const t_poly<Tm, Ty>& sub) { return t_poly_to_braxel(w_tm, w_ty, e2, sub); }, e,
      p.view);
  items[1] = common::Sequent::t_poly_to_braxel(w_tm, e, p.concl);
  items[0] = S::Imm::int64(p.id);
  return S::write_array(e, items);
}

template <class RTm, class RTy>
auto t_poly_of_braxel(const RTm& r_tm, const RTy& r_ty, S::Decoder& d, S::Offset o)
    -> t_poly<S::read_t<RTm>, S::read_t<RTy>> {
  using T = t_poly<S::read_t<RTm>, S::read_t<RTy>>;
  orvanekit::common::Depth_guard guard;
  S::D::cursor c = S::D::array(d, o);
  std::int64_t id = S::next(d, c, S::read_int);
  auto concl = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return common::Sequent::t_poly_of_braxel(r_tm, d2, io); });
  auto view = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
    return View::of_braxel(
        r_tm, r_ty, [&](S::Decoder& d3, S::Offset jo) -> T { return t_poly_of_braxel(r_tm, r_ty, d3, jo); }, d2, io);
  });
  return T{id, std::move(concl), std::move(view)};
}

template <class FTm, class FTy, class Tm, class Ty>
auto map_t_poly(const FTm& f_tm, const FTy& f_ty, const t_poly<Tm, Ty>& p)
    -> t_poly<S::map_t<FTm, Tm>, S::map_t<FTy, Ty>> {
  using T2 = t_poly<S::map_t<FTm, Tm>, S::map_t<FTy, Ty>>;
  orvanekit::common::Depth_guard guard;
  auto view = View::map(f_tm, f_ty, [&](const t_poly<Tm, Ty>& sub) -> T2 { return map_t_poly(f_tm, f_ty, sub); }, p.view);
  auto concl = common::Sequent::map_t_poly(f_tm, p.concl);
  return T2{p.id, std::move(concl), std::move(view)};
}

template <class FTm, class FTy, class Tm, class Ty>
void iter_t_poly(const FTm& f_tm, const FTy& f_ty, const t_poly<Tm, Ty>& p) {
  orvanekit::common::Depth_guard guard;
  common::Sequent::iter_t_poly(f_tm, p.concl);
  View::iter(f_tm, f_ty, [&](const t_poly<Tm, Ty>& sub) { iter_t_poly(f_tm, f_ty, sub); }, p.view);
}

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::proof::Proof_term
