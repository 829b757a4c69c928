// Companions of a described type without parameters, under their fixed names,
// and the codec cells behind its braxel writer and reader.
//
// In the type's header, after its describe():
//
//     ORVANEKIT_DERIVE_COMPANIONS(kind)   // pp_kind, show_kind, equal_kind, compare_kind,
//                                         // kind_to_braxel, kind_of_braxel, the cells
//                                         // kind_to_braxel_ref / kind_of_braxel_ref and
//                                         // the bodies kind_to_braxel_impl / kind_of_braxel_impl
//     ORVANEKIT_DERIVE_COMPANIONS_T(t)    // the same for a type named t: pp, show, equal, ...
//
// and in its source file, at namespace scope of the same namespace:
//
//     ORVANEKIT_DERIVE_DEFINE(kind, "src/core/builtin_data", 1)   // ..., kind_codec_cell
//     ORVANEKIT_DERIVE_DEFINE_T(t, "src/core/chash", 5)           // ..., codec_cell
//
// The cells start out holding a placeholder that raises the assertion failure
// of the given source location (cells.hpp); the module's init() puts the
// bodies in with `derive::fill(kind_codec_cell)`, then may wrap them with
// `derive::share` (sharing caches), and registers the declarations (reg.hpp).
// A type whose codec bodies are written by hand defines its cells, bound to
// those bodies, with ORVANEKIT_DERIVE_CELLS(kind, FILE, LINE[, COLUMN]) or
// ORVANEKIT_DERIVE_CELLS_T(t, FILE, LINE[, COLUMN]).
#pragma once

#include <cstdint>
#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/braxel/sharing.hpp"
#include "kit/derive/cells.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/ops.hpp"

namespace orvanekit::derive {

// Wraps the cells in the sharing caches: equal values written once per encoder
// (strings and blobs longer than `max_inline` bytes hoisted into values of
// their own), compound values read once per offset and decoder.  Returns the
// reading cache's key.
template <class T, class Eq, class Hash>
braxel::Decode::cache_key<T> share(Writer_cell<T>& w, Reader_cell<T>& r, Eq eq, Hash hash,
                                   std::int64_t max_inline = 20) {
  braxel::Encode::Cache_options<T> opts;
  opts.max_string_size = max_inline;
  braxel::Encode::add_cache_with<T>([eq](const T& a, const T& b) { return static_cast<bool>(eq(a, b)); },
                                    [hash](const T& x) { return static_cast<std::size_t>(hash(x)); }, w,
                                    std::move(opts));
  return braxel::Decode::add_cache(r);
}

}  // namespace orvanekit::derive

#define ORVANEKIT_DERIVE_COMPANIONS_(T, PP, SHOW, EQ, CMP, TO, OF, TO_REF, OF_REF, TO_IMPL, OF_IMPL)          \
  void PP(::orvanekit::pp::Formatter& f, const T& v);                                                          \
  std::string SHOW(const T& v);                                                                                \
  bool EQ(const T& a, const T& b);                                                                             \
  int CMP(const T& a, const T& b);                                                                             \
  extern ::orvanekit::derive::Writer_cell<T> TO_REF;                                                           \
  extern ::orvanekit::derive::Reader_cell<T> OF_REF;                                                           \
  ::orvanekit::derive::Immediate TO_IMPL(::orvanekit::derive::Encoder& e, const T& v);                         \
  T OF_IMPL(::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o);                                   \
  inline ::orvanekit::derive::Immediate TO(::orvanekit::derive::Encoder& e, const T& v) { return TO_REF(e, v); } \
  inline T OF(::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) { return OF_REF(d, o); }          \
  constexpr ::orvanekit::derive::Ops<T> derive_ops(::orvanekit::derive::Tag<T>) {                              \
    return {::orvanekit::derive::desc_of<T>.info.unit, ::orvanekit::derive::desc_of<T>.info.name, &PP, &EQ, &CMP, \
            &TO, &OF};                                                                                         \
  }

#define ORVANEKIT_DERIVE_COMPANIONS(T)                                                                         \
  ORVANEKIT_DERIVE_COMPANIONS_(T, pp_##T, show_##T, equal_##T, compare_##T, T##_to_braxel, T##_of_braxel,      \
                               T##_to_braxel_ref, T##_of_braxel_ref, T##_to_braxel_impl, T##_of_braxel_impl)
#define ORVANEKIT_DERIVE_COMPANIONS_T(T)                                                                       \
  ORVANEKIT_DERIVE_COMPANIONS_(T, pp, show, equal, compare, to_braxel, of_braxel, to_braxel_ref, of_braxel_ref, \
                               to_braxel_impl, of_braxel_impl)

// Needs print.hpp, eq.hpp, write.hpp and read.hpp (derive.hpp includes them all).
// The parts, for a type that writes some companions by hand (its header still
// declares them all with ORVANEKIT_DERIVE_COMPANIONS):
//   ORVANEKIT_DERIVE_DEFINE_PP(T) / _PP_T(T)        printer and to-string
//   ORVANEKIT_DERIVE_DEFINE_EQ(T) / _EQ_T(T)        equality and order
//   ORVANEKIT_DERIVE_DEFINE_CODEC(T, FILE, LINE) / _CODEC_T(T, FILE, LINE)
//                                                   codec bodies, cells and their Codec_cell
#define ORVANEKIT_DERIVE_DEFINE_PP_(T, PP, SHOW)                                                               \
  void PP(::orvanekit::pp::Formatter& f, const T& v) { ::orvanekit::derive::pp(f, v); }                        \
  std::string SHOW(const T& v) { return ::orvanekit::derive::show(v); }
#define ORVANEKIT_DERIVE_DEFINE_EQ_(T, EQ, CMP)                                                                \
  bool EQ(const T& a, const T& b) { return ::orvanekit::derive::equal(a, b); }                                 \
  int CMP(const T& a, const T& b) { return ::orvanekit::derive::compare(a, b); }
// The cells of T (placeholders pointing at FILE, LINE[, COLUMN]) and the Codec_cell
// CELL binding them to the bodies TO_IMPL / OF_IMPL, which must be declared before.
#define ORVANEKIT_DERIVE_CELLS_(T, TO_REF, OF_REF, TO_IMPL, OF_IMPL, CELL, ...)                                 \
  ::orvanekit::derive::Writer_cell<T> TO_REF;                                                                  \
  ::orvanekit::derive::Reader_cell<T> OF_REF;                                                                  \
  [[maybe_unused]] const ::orvanekit::derive::Codec_cell<T> CELL{TO_REF, OF_REF, &TO_IMPL, &OF_IMPL, {__VA_ARGS__}};
#define ORVANEKIT_DERIVE_CELLS(T, ...)                                                                         \
  ORVANEKIT_DERIVE_CELLS_(T, T##_to_braxel_ref, T##_of_braxel_ref, T##_to_braxel_impl, T##_of_braxel_impl,     \
                          T##_codec_cell, __VA_ARGS__)
#define ORVANEKIT_DERIVE_CELLS_T(T, ...)                                                                       \
  ORVANEKIT_DERIVE_CELLS_(T, to_braxel_ref, of_braxel_ref, to_braxel_impl, of_braxel_impl, codec_cell, __VA_ARGS__)

#define ORVANEKIT_DERIVE_DEFINE_CODEC_(T, TO_REF, OF_REF, TO_IMPL, OF_IMPL, CELL, FILE, LINE)                   \
  ::orvanekit::derive::Immediate TO_IMPL(::orvanekit::derive::Encoder& e, const T& v) {                        \
    return ::orvanekit::derive::to_braxel(e, v);                                                               \
  }                                                                                                            \
  T OF_IMPL(::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) {                                  \
    return ::orvanekit::derive::of_braxel<T>(d, o);                                                            \
  }                                                                                                            \
  ORVANEKIT_DERIVE_CELLS_(T, TO_REF, OF_REF, TO_IMPL, OF_IMPL, CELL, FILE, LINE)

#define ORVANEKIT_DERIVE_DEFINE_(T, PP, SHOW, EQ, CMP, TO_REF, OF_REF, TO_IMPL, OF_IMPL, CELL, FILE, LINE)      \
  ORVANEKIT_DERIVE_DEFINE_PP_(T, PP, SHOW)                                                                     \
  ORVANEKIT_DERIVE_DEFINE_EQ_(T, EQ, CMP)                                                                      \
  ORVANEKIT_DERIVE_DEFINE_CODEC_(T, TO_REF, OF_REF, TO_IMPL, OF_IMPL, CELL, FILE, LINE)

#define ORVANEKIT_DERIVE_DEFINE_PP(T) ORVANEKIT_DERIVE_DEFINE_PP_(T, pp_##T, show_##T)
#define ORVANEKIT_DERIVE_DEFINE_PP_T(T) ORVANEKIT_DERIVE_DEFINE_PP_(T, pp, show)
#define ORVANEKIT_DERIVE_DEFINE_EQ(T) ORVANEKIT_DERIVE_DEFINE_EQ_(T, equal_##T, compare_##T)
#define ORVANEKIT_DERIVE_DEFINE_EQ_T(T) ORVANEKIT_DERIVE_DEFINE_EQ_(T, equal, compare)
#define ORVANEKIT_DERIVE_DEFINE_CODEC(T, FILE, LINE)                                                           \
  ORVANEKIT_DERIVE_DEFINE_CODEC_(T, T##_to_braxel_ref, T##_of_braxel_ref, T##_to_braxel_impl, T##_of_braxel_impl, \
                                 T##_codec_cell, FILE, LINE)
#define ORVANEKIT_DERIVE_DEFINE_CODEC_T(T, FILE, LINE)                                                         \
  ORVANEKIT_DERIVE_DEFINE_CODEC_(T, to_braxel_ref, of_braxel_ref, to_braxel_impl, of_braxel_impl, codec_cell,  \
                                 FILE, LINE)

#define ORVANEKIT_DERIVE_DEFINE(T, FILE, LINE)                                                                 \
  ORVANEKIT_DERIVE_DEFINE_(T, pp_##T, show_##T, equal_##T, compare_##T, T##_to_braxel_ref, T##_of_braxel_ref,  \
                           T##_to_braxel_impl, T##_of_braxel_impl, T##_codec_cell, FILE, LINE)
#define ORVANEKIT_DERIVE_DEFINE_T(T, FILE, LINE)                                                               \
  ORVANEKIT_DERIVE_DEFINE_(T, pp, show, equal, compare, to_braxel_ref, of_braxel_ref, to_braxel_impl,          \
                           of_braxel_impl, codec_cell, FILE, LINE)

// Companions of a described class template with one or two parameters, as
// templates taking one function per parameter first (pp_t_poly, show_t_poly,
// map_t_poly, iter_t_poly, equal_t_poly, compare_t_poly, t_poly_to_braxel,
// t_poly_of_braxel).  In the type's header, after its describe():
//     ORVANEKIT_DERIVE_POLY2(t_poly)      ORVANEKIT_DERIVE_POLY1(tree)
// (the _T forms for a template named t: pp, show, map, iter, ...).
// A template that has only some companions publishes each group under names
// of its choice, e.g. ORVANEKIT_DERIVE_POLY2_PP(t_poly, pp_t_poly, show_t_poly)
// (groups _PP, _MAP, _EQ, _CMP, _BRAXEL, with 1 or 2 parameters).
#define ORVANEKIT_DERIVE_POLY1_PP(TMPL, PP, SHOW)                                                              \
  template <class F0, class A>                                                                                 \
  void PP(const F0& f0, ::orvanekit::pp::Formatter& f, const TMPL<A>& v) {                                     \
    ::orvanekit::derive::pp(f, v, f0);                                                                         \
  }                                                                                                            \
  template <class F0, class A>                                                                                 \
  std::string SHOW(const F0& f0, const TMPL<A>& v) {                                                           \
    return ::orvanekit::derive::show(v, f0);                                                                   \
  }
#define ORVANEKIT_DERIVE_POLY1_MAP(TMPL, MAP, ITER)                                                            \
  template <class F0, class A>                                                                                 \
  auto MAP(const F0& f0, const TMPL<A>& v) {                                                                   \
    return ::orvanekit::derive::map(v, f0);                                                                    \
  }                                                                                                            \
  template <class F0, class A>                                                                                 \
  void ITER(const F0& f0, const TMPL<A>& v) {                                                                  \
    ::orvanekit::derive::iter(v, f0);                                                                          \
  }
#define ORVANEKIT_DERIVE_POLY1_EQ(TMPL, EQ)                                                                    \
  template <class F0, class A>                                                                                 \
  bool EQ(const F0& f0, const TMPL<A>& a, const TMPL<A>& b) {                                                  \
    return ::orvanekit::derive::equal(a, b, f0);                                                               \
  }
#define ORVANEKIT_DERIVE_POLY1_CMP(TMPL, CMP)                                                                  \
  template <class F0, class A>                                                                                 \
  int CMP(const F0& f0, const TMPL<A>& a, const TMPL<A>& b) {                                                  \
    return ::orvanekit::derive::compare(a, b, f0);                                                             \
  }
#define ORVANEKIT_DERIVE_POLY1_BRAXEL(TMPL, TO, OF)                                                            \
  template <class F0, class A>                                                                                 \
  ::orvanekit::derive::Immediate TO(const F0& f0, ::orvanekit::derive::Encoder& e, const TMPL<A>& v) {         \
    return ::orvanekit::derive::to_braxel(e, v, f0);                                                           \
  }                                                                                                            \
  template <class F0>                                                                                          \
  auto OF(const F0& f0, ::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) {                      \
    return ::orvanekit::derive::of_braxel_tmpl<TMPL>(d, o, f0);                                                \
  }
#define ORVANEKIT_DERIVE_POLY1_(TMPL, PP, SHOW, MAP, ITER, EQ, CMP, TO, OF)                                     \
  ORVANEKIT_DERIVE_POLY1_PP(TMPL, PP, SHOW)                                                                    \
  ORVANEKIT_DERIVE_POLY1_MAP(TMPL, MAP, ITER)                                                                  \
  ORVANEKIT_DERIVE_POLY1_EQ(TMPL, EQ)                                                                          \
  ORVANEKIT_DERIVE_POLY1_CMP(TMPL, CMP)                                                                        \
  ORVANEKIT_DERIVE_POLY1_BRAXEL(TMPL, TO, OF)

#define ORVANEKIT_DERIVE_POLY2_PP(TMPL, PP, SHOW)                                                              \
  template <class F0, class F1, class A, class B>                                                              \
  void PP(const F0& f0, const F1& f1, ::orvanekit::pp::Formatter& f, const TMPL<A, B>& v) {                    \
    ::orvanekit::derive::pp(f, v, f0, f1);                                                                     \
  }                                                                                                            \
  template <class F0, class F1, class A, class B>                                                              \
  std::string SHOW(const F0& f0, const F1& f1, const TMPL<A, B>& v) {                                          \
    return ::orvanekit::derive::show(v, f0, f1);                                                               \
  }
#define ORVANEKIT_DERIVE_POLY2_MAP(TMPL, MAP, ITER)                                                            \
  template <class F0, class F1, class A, class B>                                                              \
  auto MAP(const F0& f0, const F1& f1, const TMPL<A, B>& v) {                                                  \
    return ::orvanekit::derive::map(v, f0, f1);                                                                \
  }                                                                                                            \
  template <class F0, class F1, class A, class B>                                                              \
  void ITER(const F0& f0, const F1& f1, const TMPL<A, B>& v) {                                                 \
    ::orvanekit::derive::iter(v, f0, f1);                                                                      \
  }
#define ORVANEKIT_DERIVE_POLY2_EQ(TMPL, EQ)                                                                    \
  template <class F0, class F1, class A, class B>                                                              \
  bool EQ(const F0& f0, const F1& f1, const TMPL<A, B>& a, const TMPL<A, B>& b) {                              \
    return ::orvanekit::derive::equal(a, b, f0, f1);                                                           \
  }
#define ORVANEKIT_DERIVE_POLY2_CMP(TMPL, CMP)                                                                  \
  template <class F0, class F1, class A, class B>                                                              \
  int CMP(const F0& f0, const F1& f1, const TMPL<A, B>& a, const TMPL<A, B>& b) {                              \
    return ::orvanekit::derive::compare(a, b, f0, f1);                                                         \
  }
#define ORVANEKIT_DERIVE_POLY2_BRAXEL(TMPL, TO, OF)                                                            \
  template <class F0, class F1, class A, class B>                                                              \
  ::orvanekit::derive::Immediate TO(const F0& f0, const F1& f1, ::orvanekit::derive::Encoder& e,               \
                                    const TMPL<A, B>& v) {                                                     \
    return ::orvanekit::derive::to_braxel(e, v, f0, f1);                                                       \
  }                                                                                                            \
  template <class F0, class F1>                                                                                \
  auto OF(const F0& f0, const F1& f1, ::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) {        \
    return ::orvanekit::derive::of_braxel_tmpl<TMPL>(d, o, f0, f1);                                            \
  }
#define ORVANEKIT_DERIVE_POLY2_(TMPL, PP, SHOW, MAP, ITER, EQ, CMP, TO, OF)                                     \
  ORVANEKIT_DERIVE_POLY2_PP(TMPL, PP, SHOW)                                                                    \
  ORVANEKIT_DERIVE_POLY2_MAP(TMPL, MAP, ITER)                                                                  \
  ORVANEKIT_DERIVE_POLY2_EQ(TMPL, EQ)                                                                          \
  ORVANEKIT_DERIVE_POLY2_CMP(TMPL, CMP)                                                                        \
  ORVANEKIT_DERIVE_POLY2_BRAXEL(TMPL, TO, OF)

#define ORVANEKIT_DERIVE_POLY1(T)                                                                              \
  ORVANEKIT_DERIVE_POLY1_(T, pp_##T, show_##T, map_##T, iter_##T, equal_##T, compare_##T, T##_to_braxel,       \
                          T##_of_braxel)
#define ORVANEKIT_DERIVE_POLY1_T(T) ORVANEKIT_DERIVE_POLY1_(T, pp, show, map, iter, equal, compare, to_braxel, of_braxel)
#define ORVANEKIT_DERIVE_POLY2(T)                                                                              \
  ORVANEKIT_DERIVE_POLY2_(T, pp_##T, show_##T, map_##T, iter_##T, equal_##T, compare_##T, T##_to_braxel,       \
                          T##_of_braxel)
#define ORVANEKIT_DERIVE_POLY2_T(T) ORVANEKIT_DERIVE_POLY2_(T, pp, show, map, iter, equal, compare, to_braxel, of_braxel)
