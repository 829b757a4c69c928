// Event streams of a proof search, over any atomic event type.
//
// `t_linear`: an event is atomic, or opens a span that a later exit closes
// (EL_atomic {ts; ev}, EL_enter_span {ts; ev}, EL_exit_span {ts}).
// `t_tree`: a span carries its duration and its sub-structure
// (ET_atomic {ts; ev}, ET_span {ts; duration; ev; sub}).
// Braxel: constructors with the fields as arguments; timestamps and
// durations are 64-bit floats.  Timestamps print as local date and time,
// durations as "1m0s".
#pragma once

#include <string>
#include <variant>

#include "kit/top/duration_s.hpp"
#include "kit/top/timestamp_s.hpp"
#include "api/proof/support.hpp"

namespace orvanex::api::report::Event {

namespace S = proof::support;
using Timestamp = orvanekit::Timestamp_s::t;
using Duration = orvanekit::Duration_s::t;

template <class Ev>
struct EL_atomic {
  Timestamp ts;
  Ev ev;
};
template <class Ev>
struct EL_enter_span {
  Timestamp ts;
  Ev ev;
};
struct EL_exit_span {
  Timestamp ts;
};
template <class Ev>
struct t_linear : std::variant<EL_atomic<Ev>, EL_enter_span<Ev>, EL_exit_span> {
  using std::variant<EL_atomic<Ev>, EL_enter_span<Ev>, EL_exit_span>::variant;
};

template <class Ev>
struct ET_atomic {
  Timestamp ts;
  Ev ev;
};
template <class Ev, class Sub>
struct ET_span {
  Timestamp ts;
  Duration duration;
  Ev ev;
  Sub sub;
};
template <class Ev, class Sub>
struct t_tree : std::variant<ET_atomic<Ev>, ET_span<Ev, Sub>> {
  using std::variant<ET_atomic<Ev>, ET_span<Ev, Sub>>::variant;
};

inline constexpr orvanekit::derive::Info t_linear_info =
    orvanekit::derive::info("Orvanex_api_report__Event", "t_linear").loc("src/lib/report/event", 4, 0, 327);
inline constexpr orvanekit::derive::Info t_tree_info =
    orvanekit::derive::info("Orvanex_api_report__Event", "t_tree").loc("src/lib/report/event", 17, 0, 288);

namespace detail {
inline void pp_ts(S::Formatter& f, const Timestamp& ts) { orvanekit::Timestamp_s::pp(f, ts); }
inline void pp_dur(S::Formatter& f, const Duration& d) { orvanekit::Duration_s::pp(f, d); }
}  // namespace detail

// ---- t_linear ----

template <class P, class Ev>
void pp_t_linear(const P& pp_ev, S::Formatter& f, const t_linear<Ev>& v) {
  switch (v.index()) {
    case 0:
      S::pp_inline(f, "EL_atomic", [&](S::Fields& fs) {
        fs("ts", [&] { detail::pp_ts(f, std::get<0>(v).ts); });
        fs("ev", [&] { pp_ev(f, std::get<0>(v).ev); });
      });
      return;
    case 1:
      S::pp_inline(f, "EL_enter_span", [&](S::Fields& fs) {
        fs("ts", [&] { detail::pp_ts(f, std::get<1>(v).ts); });
        fs("ev", [&] { pp_ev(f, std::get<1>(v).ev); });
      });
      return;
    default:
      S::pp_inline(f, "EL_exit_span", [&](S::Fields& fs) { fs("ts", [&] { detail::pp_ts(f, std::get<2>(v).ts); }); });
      return;
  }
}

template <class P, class Ev>
std::string show_t_linear(const P& pp_ev, const t_linear<Ev>& v) {
  return S::render([&](S::Formatter& f) { pp_t_linear(pp_ev, f, v); });
}

template <class W, class Ev>
S::Immediate t_linear_to_braxel(const W& w_ev, S::Encoder& e, const t_linear<Ev>& v) {
  using A2 = std::array<S::Immediate, 2>;
  switch (v.index()) {
    case 0: {
      A2 a;
      a[1] = w_ev(e, std::get<0>(v).ev);
      a[0] = orvanekit::Timestamp_s::to_braxel(e, std::get<0>(v).ts);
      return S::write_cstor(e, 0, a);
    }
    case 1: {
      A2 a;
      a[1] = w_ev(e, std::get<1>(v).ev);
      a[0] = orvanekit::Timestamp_s::to_braxel(e, std::get<1>(v).ts);
      return S::write_cstor(e, 1, a);
    }
    default:
      return S::write_cstor(e, 2, std::array<S::Immediate, 1>{orvanekit::Timestamp_s::to_braxel(e, std::get<2>(v).ts)});
  }
}

template <class R>
t_linear<S::read_t<R>> t_linear_of_braxel(const R& r_ev, S::Decoder& d, S::Offset o) {
  namespace D = S::D;
  static constexpr std::int64_t arity[3] = {2, 2, 1};
  D::value v = D::read(d, o);
  const auto* cn = std::get_if<D::CstorN>(&v);
  if (cn == nullptr || cn->idx < 0 || cn->idx > 2 || cn->c.num_items < arity[cn->idx]) S::fail_type(t_linear_info, v);
  D::cursor c = cn->c;
  Timestamp ts = S::next(d, c, orvanekit::Timestamp_s::of_braxel);
  if (cn->idx == 2) return EL_exit_span{ts};
  auto ev = S::next(d, c, r_ev);
  if (cn->idx == 0) return EL_atomic<S::read_t<R>>{ts, std::move(ev)};
  return EL_enter_span<S::read_t<R>>{ts, std::move(ev)};
}

template <class F, class Ev>
t_linear<S::map_t<F, Ev>> map_t_linear(const F& f, const t_linear<Ev>& v) {
  using Ev2 = S::map_t<F, Ev>;
  switch (v.index()) {
    case 0: return EL_atomic<Ev2>{std::get<0>(v).ts, f(std::get<0>(v).ev)};
    case 1: return EL_enter_span<Ev2>{std::get<1>(v).ts, f(std::get<1>(v).ev)};
    default: return std::get<2>(v);
  }
}

template <class F, class Ev>
void iter_t_linear(const F& f, const t_linear<Ev>& v) {
  if (v.index() == 0) f(std::get<0>(v).ev);
  if (v.index() == 1) f(std::get<1>(v).ev);
}

// ---- t_tree ----

template <class P, class Q, class Ev, class Sub>
void pp_t_tree(const P& pp_ev, const Q& pp_sub, S::Formatter& f, const t_tree<Ev, Sub>& v) {
  if (v.index() == 0) {
    S::pp_inline(f, "ET_atomic", [&](S::Fields& fs) {
      fs("ts", [&] { detail::pp_ts(f, std::get<0>(v).ts); });
      fs("ev", [&] { pp_ev(f, std::get<0>(v).ev); });
    });
    return;
  }
  const auto& x = std::get<1>(v);
  S::pp_inline(f, "ET_span", [&](S::Fields& fs) {
    fs("ts", [&] { detail::pp_ts(f, x.ts); });
    fs("duration", [&] { detail::pp_dur(f, x.duration); });
    fs("ev", [&] { pp_ev(f, x.ev); });
    fs("sub", [&] { pp_sub(f, x.sub); });
  });
}

template <class P, class Q, class Ev, class Sub>
std::string show_t_tree(const P& pp_ev, const Q& pp_sub, const t_tree<Ev, Sub>& v) {
  return S::render([&](S::Formatter& f) { pp_t_tree(pp_ev, pp_sub, f, v); });
}

template <class W, class X, class Ev, class Sub>
S::Immediate t_tree_to_braxel(const W& w_ev, const X& w_sub, S::Encoder& e, const t_tree<Ev, Sub>& v) {
  if (v.index() == 0) {
    std::array<S::Immediate, 2> a;
    a[1] = w_ev(e, std::get<0>(v).ev);
    a[0] = orvanekit::Timestamp_s::to_braxel(e, std::get<0>(v).ts);
    return S::write_cstor(e, 0, a);
  }
  const auto& x = std::get<1>(v);
  std::array<S::Immediate, 4> a;
  a[3] = w_sub(e, x.sub);
  a[2] = w_ev(e, x.ev);
  a[1] = orvanekit::Duration_s::to_braxel(e, x.duration);
  a[0] = orvanekit::Timestamp_s::to_braxel(e, x.ts);
  return S::write_cstor(e, 1, a);
}

template <class R, class Q>
t_tree<S::read_t<R>, S::read_t<Q>> t_tree_of_braxel(const R& r_ev, const Q& r_sub, S::Decoder& d, S::Offset o) {
  namespace D = S::D;
  using Ev = S::read_t<R>;
  using Sub = S::read_t<Q>;
  D::value v = D::read(d, o);
  const auto* cn = std::get_if<D::CstorN>(&v);
  if (cn == nullptr || cn->idx < 0 || cn->idx > 1 || cn->c.num_items < (cn->idx == 0 ? 2 : 4))
    S::fail_type(t_tree_info, v);
  D::cursor c = cn->c;
  Timestamp ts = S::next(d, c, orvanekit::Timestamp_s::of_braxel);
  if (cn->idx == 0) {
    auto ev = S::next(d, c, r_ev);
    return ET_atomic<Ev>{ts, std::move(ev)};
  }
  Duration dur = S::next(d, c, orvanekit::Duration_s::of_braxel);
  auto ev = S::next(d, c, r_ev);
  auto sub = S::next(d, c, r_sub);
  return ET_span<Ev, Sub>{ts, dur, std::move(ev), std::move(sub)};
}

template <class F, class G, class Ev, class Sub>
t_tree<S::map_t<F, Ev>, S::map_t<G, Sub>> map_t_tree(const F& f, const G& g, const t_tree<Ev, Sub>& v) {
  using Ev2 = S::map_t<F, Ev>;
  using Sub2 = S::map_t<G, Sub>;
  if (v.index() == 0) return ET_atomic<Ev2>{std::get<0>(v).ts, f(std::get<0>(v).ev)};
  const auto& x = std::get<1>(v);
  Sub2 sub = g(x.sub);
  Ev2 ev = f(x.ev);
  return ET_span<Ev2, Sub2>{x.ts, x.duration, std::move(ev), std::move(sub)};
}

template <class F, class G, class Ev, class Sub>
void iter_t_tree(const F& f, const G& g, const t_tree<Ev, Sub>& v) {
  if (v.index() == 0) {
    f(std::get<0>(v).ev);
    return;
  }
  f(std::get<1>(v).ev);
  g(std::get<1>(v).sub);
}

// Registers t_linear and t_tree, once.
void init();

}  // namespace orvanex::api::report::Event
