// Named companions of the records of this library.
//
// Each record is a class template over its parameters (`term` before `ty`)
// with a description (kit/derive/desc.hpp); the macros below publish the
// generic walkers under the companion names, taking one function per
// parameter first.  Only the companions a record has are declared for it.
//
//   ORVANEX_COMMON_PP1(Tmpl, pp_x, show_x)      printer and to-string
//   ORVANEX_COMMON_MAP1(Tmpl, map_x, iter_x)    map and iteration
//   ORVANEX_COMMON_EQ1(Tmpl, equal_x)           equality
//   ORVANEX_COMMON_CMP1(Tmpl, compare_x)        order
//   ORVANEX_COMMON_BRAXEL1(Tmpl, x_to_braxel, x_of_braxel)
// and the same with 2 for two parameters.
#pragma once

#include <string>

#include "kit/derive/derive.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::common {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// Renders a printer into a fresh formatter (margin 78, maximum indentation 68).
using orvanekit::pp::render;

}  // namespace orvanex::api::common

#define ORVANEX_COMMON_PP1(TMPL, PP, SHOW)                                                      \
  template <class F0, class A>                                                                  \
  void PP(const F0& f0, ::orvanekit::pp::Formatter& f, const TMPL<A>& v) {                      \
    ::orvanekit::derive::pp(f, v, f0);                                                          \
  }                                                                                             \
  template <class F0, class A>                                                                  \
  std::string SHOW(const F0& f0, const TMPL<A>& v) {                                            \
    return ::orvanekit::derive::show(v, f0);                                                    \
  }

#define ORVANEX_COMMON_PP2(TMPL, PP, SHOW)                                                      \
  template <class F0, class F1, class A, class B>                                               \
  void PP(const F0& f0, const F1& f1, ::orvanekit::pp::Formatter& f, const TMPL<A, B>& v) {     \
    ::orvanekit::derive::pp(f, v, f0, f1);                                                      \
  }                                                                                             \
  template <class F0, class F1, class A, class B>                                               \
  std::string SHOW(const F0& f0, const F1& f1, const TMPL<A, B>& v) {                           \
    return ::orvanekit::derive::show(v, f0, f1);                                                \
  }

#define ORVANEX_COMMON_MAP1(TMPL, MAP, ITER)                                                    \
  template <class F0, class A>                                                                  \
  auto MAP(const F0& f0, const TMPL<A>& v) {                                                    \
    return ::orvanekit::derive::map(v, f0);                                                     \
  }                                                                                             \
  template <class F0, class A>                                                                  \
  void ITER(const F0& f0, const TMPL<A>& v) {                                                   \
    ::orvanekit::derive::iter(v, f0);                                                           \
  }

#define ORVANEX_COMMON_MAP2(TMPL, MAP, ITER)                                                    \
  template <class F0, class F1, class A, class B>                                               \
  auto MAP(const F0& f0, const F1& f1, const TMPL<A, B>& v) {                                   \
    return ::orvanekit::derive::map(v, f0, f1);                                                 \
  }                                                                                             \
  template <class F0, class F1, class A, class B>                                               \
  void ITER(const F0& f0, const F1& f1, const TMPL<A, B>& v) {                                  \
    ::orvanekit::derive::iter(v, f0, f1);                                                       \
  }

#define ORVANEX_COMMON_EQ1(TMPL, EQ)                                                            \
  template <class F0, class A>                                                                  \
  bool EQ(const F0& f0, const TMPL<A>& a, const TMPL<A>& b) {                                   \
    return ::orvanekit::derive::equal(a, b, f0);                                                \
  }

#define ORVANEX_COMMON_EQ2(TMPL, EQ)                                                            \
  template <class F0, class F1, class A, class B>                                               \
  bool EQ(const F0& f0, const F1& f1, const TMPL<A, B>& a, const TMPL<A, B>& b) {               \
    return ::orvanekit::derive::equal(a, b, f0, f1);                                            \
  }

#define ORVANEX_COMMON_CMP1(TMPL, CMP)                                                          \
  template <class F0, class A>                                                                  \
  int CMP(const F0& f0, const TMPL<A>& a, const TMPL<A>& b) {                                   \
    return ::orvanekit::derive::compare(a, b, f0);                                              \
  }

#define ORVANEX_COMMON_BRAXEL1(TMPL, TO, OF)                                                    \
  template <class F0, class A>                                                                  \
  ::orvanekit::derive::Immediate TO(const F0& f0, ::orvanekit::derive::Encoder& e, const TMPL<A>& v) { \
    return ::orvanekit::derive::to_braxel(e, v, f0);                                            \
  }                                                                                             \
  template <class F0>                                                                           \
  auto OF(const F0& f0, ::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) {       \
    return ::orvanekit::derive::of_braxel_tmpl<TMPL>(d, o, f0);                                 \
  }

#define ORVANEX_COMMON_BRAXEL2(TMPL, TO, OF)                                                    \
  template <class F0, class F1, class A, class B>                                               \
  ::orvanekit::derive::Immediate TO(const F0& f0, const F1& f1, ::orvanekit::derive::Encoder& e, \
                                    const TMPL<A, B>& v) {                                      \
    return ::orvanekit::derive::to_braxel(e, v, f0, f1);                                        \
  }                                                                                             \
  template <class F0, class F1>                                                                 \
  auto OF(const F0& f0, const F1& f1, ::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) { \
    return ::orvanekit::derive::of_braxel_tmpl<TMPL>(d, o, f0, f1);                             \
  }
