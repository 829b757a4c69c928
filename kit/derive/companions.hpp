// Companions of a described type without parameters, under their fixed names,
// and the codec cells behind its braxel writer and reader.
//
// In the type's header, after its describe():
//
//     ORVANEKIT_DERIVE_COMPANIONS(kind)   // pp_kind, show_kind, equal_kind, compare_kind,
//                                         // the codec as ORVANEKIT_DERIVE_CODEC(kind) (cells.hpp)
//                                         // and its bodies kind_to_braxel_impl / kind_of_braxel_impl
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
// A type whose other companions are its own still gets its codec through its
// cells: its header says ORVANEKIT_DERIVE_CODEC(kind) or _T(t) (cells.hpp)
// and declares the bodies kind_to_braxel_impl / kind_of_braxel_impl, and its
// source file defines the cells with ORVANEKIT_DERIVE_CELLS(kind, FILE,
// LINE[, COLUMN]) or ORVANEKIT_DERIVE_CELLS_T(t, FILE, LINE[, COLUMN]).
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

#define ORVANEKIT_DERIVE_COMPANIONS_(T, PP, SHOW, EQ, CMP, TO, OF, TO_REF, OF_REF, TO_IMPL, OF_IMPL, CELL)    \
  void PP(::orvanekit::pp::Formatter& f, const T& v);                                                          \
  std::string SHOW(const T& v);                                                                                \
  bool EQ(const T& a, const T& b);                                                                             \
  int CMP(const T& a, const T& b);                                                                             \
  ORVANEKIT_DERIVE_CODEC_(T, TO, OF, TO_REF, OF_REF, CELL)                                                     \
  ::orvanekit::derive::Immediate TO_IMPL(::orvanekit::derive::Encoder& e, const T& v);                         \
  T OF_IMPL(::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o);                                   \
  constexpr ::orvanekit::derive::Ops<T> derive_ops(::orvanekit::derive::Tag<T>) {                              \
    return {::orvanekit::derive::desc_of<T>.info.unit, ::orvanekit::derive::desc_of<T>.info.name, &PP, &EQ, &CMP, \
            &TO, &OF};                                                                                         \
  }

#define ORVANEKIT_DERIVE_COMPANIONS(T)                                                                         \
  ORVANEKIT_DERIVE_COMPANIONS_(T, pp_##T, show_##T, equal_##T, compare_##T, T##_to_braxel, T##_of_braxel,      \
                               T##_to_braxel_ref, T##_of_braxel_ref, T##_to_braxel_impl, T##_of_braxel_impl, \
                               T##_codec_cell)
#define ORVANEKIT_DERIVE_COMPANIONS_T(T)                                                                       \
  ORVANEKIT_DERIVE_COMPANIONS_(T, pp, show, equal, compare, to_braxel, of_braxel, to_braxel_ref, of_braxel_ref, \
                               to_braxel_impl, of_braxel_impl, codec_cell)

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
// The object CELL holding the cells of T (placeholders pointing at FILE,
// LINE[, COLUMN]), bound to the bodies TO_IMPL / OF_IMPL, which must be
// declared before.
#define ORVANEKIT_DERIVE_CELLS_(T, TO_IMPL, OF_IMPL, CELL, ...)                                                 \
  ::orvanekit::derive::Codec_cells<T> CELL{&TO_IMPL, &OF_IMPL, {__VA_ARGS__}};
#define ORVANEKIT_DERIVE_CELLS(T, ...)                                                                         \
  ORVANEKIT_DERIVE_CELLS_(T, T##_to_braxel_impl, T##_of_braxel_impl, T##_codec_cell, __VA_ARGS__)
#define ORVANEKIT_DERIVE_CELLS_T(T, ...)                                                                       \
  ORVANEKIT_DERIVE_CELLS_(T, to_braxel_impl, of_braxel_impl, codec_cell, __VA_ARGS__)

#define ORVANEKIT_DERIVE_DEFINE_CODEC_(T, TO_IMPL, OF_IMPL, CELL, FILE, LINE)                                  \
  ::orvanekit::derive::Immediate TO_IMPL(::orvanekit::derive::Encoder& e, const T& v) {                        \
    return ::orvanekit::derive::to_braxel(e, v);                                                               \
  }                                                                                                            \
  T OF_IMPL(::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) {                                  \
    return ::orvanekit::derive::of_braxel<T>(d, o);                                                            \
  }                                                                                                            \
  ORVANEKIT_DERIVE_CELLS_(T, TO_IMPL, OF_IMPL, CELL, FILE, LINE)

#define ORVANEKIT_DERIVE_DEFINE_(T, PP, SHOW, EQ, CMP, TO_IMPL, OF_IMPL, CELL, FILE, LINE)                     \
  ORVANEKIT_DERIVE_DEFINE_PP_(T, PP, SHOW)                                                                     \
  ORVANEKIT_DERIVE_DEFINE_EQ_(T, EQ, CMP)                                                                      \
  ORVANEKIT_DERIVE_DEFINE_CODEC_(T, TO_IMPL, OF_IMPL, CELL, FILE, LINE)

#define ORVANEKIT_DERIVE_DEFINE_PP(T) ORVANEKIT_DERIVE_DEFINE_PP_(T, pp_##T, show_##T)
#define ORVANEKIT_DERIVE_DEFINE_PP_T(T) ORVANEKIT_DERIVE_DEFINE_PP_(T, pp, show)
#define ORVANEKIT_DERIVE_DEFINE_EQ(T) ORVANEKIT_DERIVE_DEFINE_EQ_(T, equal_##T, compare_##T)
#define ORVANEKIT_DERIVE_DEFINE_EQ_T(T) ORVANEKIT_DERIVE_DEFINE_EQ_(T, equal, compare)
#define ORVANEKIT_DERIVE_DEFINE_CODEC(T, FILE, LINE)                                                           \
  ORVANEKIT_DERIVE_DEFINE_CODEC_(T, T##_to_braxel_impl, T##_of_braxel_impl, T##_codec_cell, FILE, LINE)
#define ORVANEKIT_DERIVE_DEFINE_CODEC_T(T, FILE, LINE)                                                         \
  ORVANEKIT_DERIVE_DEFINE_CODEC_(T, to_braxel_impl, of_braxel_impl, codec_cell, FILE, LINE)

#define ORVANEKIT_DERIVE_DEFINE(T, FILE, LINE)                                                                 \
  ORVANEKIT_DERIVE_DEFINE_(T, pp_##T, show_##T, equal_##T, compare_##T, T##_to_braxel_impl, T##_of_braxel_impl, \
                           T##_codec_cell, FILE, LINE)
#define ORVANEKIT_DERIVE_DEFINE_T(T, FILE, LINE)                                                               \
  ORVANEKIT_DERIVE_DEFINE_(T, pp, show, equal, compare, to_braxel_impl, of_braxel_impl, codec_cell, FILE, LINE)

// Companions of a described class template with N parameters (N = 1, 2 or
// 3), as templates taking one function per parameter first (pp_t_poly,
// show_t_poly, map_t_poly, iter_t_poly, equal_t_poly, compare_t_poly,
// t_poly_to_braxel, t_poly_of_braxel).  In the type's header, after its
// describe():
//     ORVANEKIT_DERIVE_POLY(2, t_poly)      ORVANEKIT_DERIVE_POLY(1, tree)
// (ORVANEKIT_DERIVE_POLY_T for a template named t: pp, show, map, iter, ...).
// A template that has only some companions publishes each group under names
// of its choice, e.g. ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
// (groups _PP, _MAP, _EQ, _CMP, _BRAXEL).  The template is named as written
// (an alias template works), so its parameters are spelled out from N: the
// functions F0..., the template's arguments A0... .
#define ORVANEKIT_DERIVE_POLY_EACH_1(X) X(0)
#define ORVANEKIT_DERIVE_POLY_EACH_2(X) X(0), X(1)
#define ORVANEKIT_DERIVE_POLY_EACH_3(X) X(0), X(1), X(2)
#define ORVANEKIT_DERIVE_POLY_EACH(N, X) ORVANEKIT_DERIVE_POLY_EACH_##N(X)
#define ORVANEKIT_DERIVE_POLY_F_CLASS(I) class F##I
#define ORVANEKIT_DERIVE_POLY_A_CLASS(I) class A##I
#define ORVANEKIT_DERIVE_POLY_F_PARAM(I) const F##I& f##I
#define ORVANEKIT_DERIVE_POLY_F_ARG(I) f##I
#define ORVANEKIT_DERIVE_POLY_A_ARG(I) A##I
// template <class F0, ..., class A0, ...>; (const F0& f0, ...); f0, ...; TMPL<A0, ...>
#define ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                      \
  template <ORVANEKIT_DERIVE_POLY_EACH(N, ORVANEKIT_DERIVE_POLY_F_CLASS),                                      \
            ORVANEKIT_DERIVE_POLY_EACH(N, ORVANEKIT_DERIVE_POLY_A_CLASS)>
#define ORVANEKIT_DERIVE_POLY_FS(N) ORVANEKIT_DERIVE_POLY_EACH(N, ORVANEKIT_DERIVE_POLY_F_PARAM)
#define ORVANEKIT_DERIVE_POLY_FARGS(N) ORVANEKIT_DERIVE_POLY_EACH(N, ORVANEKIT_DERIVE_POLY_F_ARG)
#define ORVANEKIT_DERIVE_POLY_AT(N, TMPL) TMPL<ORVANEKIT_DERIVE_POLY_EACH(N, ORVANEKIT_DERIVE_POLY_A_ARG)>

#define ORVANEKIT_DERIVE_POLY_PP(N, TMPL, PP, SHOW)                                                            \
  ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                            \
  void PP(ORVANEKIT_DERIVE_POLY_FS(N), ::orvanekit::pp::Formatter& f, const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& v) { \
    ::orvanekit::derive::pp(f, v, ORVANEKIT_DERIVE_POLY_FARGS(N));                                             \
  }                                                                                                            \
  ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                            \
  std::string SHOW(ORVANEKIT_DERIVE_POLY_FS(N), const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& v) {                  \
    return ::orvanekit::derive::show(v, ORVANEKIT_DERIVE_POLY_FARGS(N));                                       \
  }
#define ORVANEKIT_DERIVE_POLY_MAP(N, TMPL, MAP, ITER)                                                          \
  ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                            \
  auto MAP(ORVANEKIT_DERIVE_POLY_FS(N), const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& v) {                          \
    return ::orvanekit::derive::map(v, ORVANEKIT_DERIVE_POLY_FARGS(N));                                        \
  }                                                                                                            \
  ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                            \
  void ITER(ORVANEKIT_DERIVE_POLY_FS(N), const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& v) {                         \
    ::orvanekit::derive::iter(v, ORVANEKIT_DERIVE_POLY_FARGS(N));                                              \
  }
#define ORVANEKIT_DERIVE_POLY_EQ(N, TMPL, EQ)                                                                  \
  ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                            \
  bool EQ(ORVANEKIT_DERIVE_POLY_FS(N), const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& a,                             \
          const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& b) {                                                        \
    return ::orvanekit::derive::equal(a, b, ORVANEKIT_DERIVE_POLY_FARGS(N));                                   \
  }
#define ORVANEKIT_DERIVE_POLY_CMP(N, TMPL, CMP)                                                                \
  ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                            \
  int CMP(ORVANEKIT_DERIVE_POLY_FS(N), const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& a,                             \
          const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& b) {                                                        \
    return ::orvanekit::derive::compare(a, b, ORVANEKIT_DERIVE_POLY_FARGS(N));                                 \
  }
#define ORVANEKIT_DERIVE_POLY_BRAXEL(N, TMPL, TO, OF)                                                          \
  ORVANEKIT_DERIVE_POLY_TEMPLATE(N)                                                                            \
  ::orvanekit::derive::Immediate TO(ORVANEKIT_DERIVE_POLY_FS(N), ::orvanekit::derive::Encoder& e,              \
                                    const ORVANEKIT_DERIVE_POLY_AT(N, TMPL)& v) {                              \
    return ::orvanekit::derive::to_braxel(e, v, ORVANEKIT_DERIVE_POLY_FARGS(N));                               \
  }                                                                                                            \
  template <ORVANEKIT_DERIVE_POLY_EACH(N, ORVANEKIT_DERIVE_POLY_F_CLASS)>                                      \
  auto OF(ORVANEKIT_DERIVE_POLY_FS(N), ::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) {       \
    return ::orvanekit::derive::of_braxel_tmpl<TMPL>(d, o, ORVANEKIT_DERIVE_POLY_FARGS(N));                    \
  }
#define ORVANEKIT_DERIVE_POLY_(N, TMPL, PP, SHOW, MAP, ITER, EQ, CMP, TO, OF)                                  \
  ORVANEKIT_DERIVE_POLY_PP(N, TMPL, PP, SHOW)                                                                  \
  ORVANEKIT_DERIVE_POLY_MAP(N, TMPL, MAP, ITER)                                                                \
  ORVANEKIT_DERIVE_POLY_EQ(N, TMPL, EQ)                                                                        \
  ORVANEKIT_DERIVE_POLY_CMP(N, TMPL, CMP)                                                                      \
  ORVANEKIT_DERIVE_POLY_BRAXEL(N, TMPL, TO, OF)

#define ORVANEKIT_DERIVE_POLY(N, T)                                                                            \
  ORVANEKIT_DERIVE_POLY_(N, T, pp_##T, show_##T, map_##T, iter_##T, equal_##T, compare_##T, T##_to_braxel,     \
                         T##_of_braxel)
#define ORVANEKIT_DERIVE_POLY_T(N, T)                                                                          \
  ORVANEKIT_DERIVE_POLY_(N, T, pp, show, map, iter, equal, compare, to_braxel, of_braxel)
