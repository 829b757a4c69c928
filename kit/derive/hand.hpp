// Two more kinds of field types for the walkers: shared sub-values and class
// templates whose companions are written by hand.
//
// Shared sub-values.  A `std::shared_ptr<const X>` (or another handle that
// specialises `shared_handle`) is walked as the X it points to: printed,
// written and registered as X, read into a fresh shared X, mapped into a
// fresh shared result, iterated through.  A recursive type
// holds its sub-trees this way (`Prune of decomp_poly` is a shared
// `decomp_poly`).
//
// Hand-written class templates.  A template whose companions are its own
// (a layout the generic rules do not give, a codec that never touches its
// parameters) publishes them with an ADL-found declaration
//
//     template <class Tm, class Ty>
//     Hand_t_poly derive_hand(orvanekit::derive::Tag<t_poly<Tm, Ty>>);   // declared only
//
// naming a struct with the registered unit and name and the companions,
// each taking the value first and one function per parameter last:
//
//     static constexpr std::string_view unit = "Orvanex_api_common__Db_ser", name = "t_poly";
//     static void print(Formatter&, const V&, const F&... pp_param);
//     static Immediate write(Encoder&, const V&, const F&... write_param);
//     static auto read(Decoder&, Offset, const F&... read_param);
//     static auto map_with(const V&, const F&... f_param);
//     static void iter_with(const V&, const F&... f_param);
//
// ORVANEKIT_DERIVE_HAND (and _HAND_MAP) write such a struct from the
// template's functions under their usual names (pp_t_poly(pp_term, pp_ty, f,
// v), ...).  A walker
// uses only the companions it needs; one missing is a compile error where it
// is used (equality: `static bool equal(const V&, const V&, const F&... eq_param)`).
//
// The parameters are the template's arguments, one function each, unless the
// struct names them: a type that is an alias of a template over wrappers of
// its parameters (`std::variant<Ok<A>, Error<E>>`) publishes
//
//     template <class A, class E>
//     struct Hand_result { using params = std::tuple<A, E>; ... };
//     template <class A, class E>
//     Hand_result<A, E> derive_hand(Tag<std::variant<Ok<A>, Error<E>>>);
//
// and its companions take one function for A and one for E.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "kit/derive/desc.hpp"

namespace orvanekit::derive {

// A handle type other than std::shared_ptr joins them by specialising
// shared_handle with `make`, which wraps a fresh value in a new handle (the
// map and read results).
template <class T>
struct shared_handle {
  static constexpr bool value = false;
};
template <class X>
struct shared_handle<std::shared_ptr<const X>> {
  static constexpr bool value = true;
  template <class Y>
  static auto make(Y&& y) {
    return std::make_shared<const std::remove_cvref_t<Y>>(std::forward<Y>(y));
  }
};

template <class T>
inline constexpr bool is_shared_v = shared_handle<T>::value;

// The pointee of a shared sub-value (without its const).
template <class T>
using pointee_t = std::remove_const_t<typename T::element_type>;

// A shared sub-value's shape mentions the parameters of its pointee.
template <class X>
struct has_param<const X> : has_param<X> {};
template <class X, class Bs>
struct subst<const X, Bs> {
  using type = const typename subst<X, Bs>::type;
};

template <class T>
concept Hand = requires { derive_hand(Tag<T>{}); };

template <Hand T>
using hand_t = decltype(derive_hand(Tag<T>{}));

// The parameters of a hand-written template, as a tuple of types: those its
// companions struct names, or else its template arguments.
template <class T>
struct hand_params {
  using type = typename targs<T>::type;
};
template <class T>
  requires requires { typename hand_t<T>::params; }
struct hand_params<T> {
  using type = typename hand_t<T>::params;
};
template <class T>
using hand_params_t = typename hand_params<T>::type;

}  // namespace orvanekit::derive

// The companions struct NAME of a hand-written template, from the template's
// printer, writer and reader (each taking one function per parameter first);
// ORVANEKIT_DERIVE_HAND_MAP adds map and iteration to such a struct.
#define ORVANEKIT_DERIVE_HAND(NAME, UNIT, TYPE_NAME, PP, TO, OF)                                                 \
  struct NAME {                                                                                                \
    static constexpr std::string_view unit = UNIT;                                                             \
    static constexpr std::string_view name = TYPE_NAME;                                                        \
    template <class V, class... F>                                                                             \
    static void print(::orvanekit::pp::Formatter& f, const V& v, const F&... fs) {                             \
      PP(fs..., f, v);                                                                                         \
    }                                                                                                          \
    template <class V, class... F>                                                                             \
    static ::orvanekit::braxel::Immediate::t write(::orvanekit::braxel::Encode::t& e, const V& v,              \
                                                   const F&... fs) {                                           \
      return TO(fs..., e, v);                                                                                  \
    }                                                                                                          \
    template <class... F>                                                                                      \
    static auto read(::orvanekit::braxel::Decode::t& d, ::orvanekit::braxel::Types::offset o, const F&... fs) { \
      return OF(fs..., d, o);                                                                                  \
    }                                                                                                          \
  }
#define ORVANEKIT_DERIVE_HAND_MAP(NAME, BASE, MAP, ITER)                                                        \
  struct NAME : BASE {                                                                                         \
    template <class V, class... F>                                                                             \
    static auto map_with(const V& v, const F&... fs) {                                                         \
      return MAP(fs..., v);                                                                                    \
    }                                                                                                          \
    template <class V, class... F>                                                                             \
    static void iter_with(const V& v, const F&... fs) {                                                        \
      ITER(fs..., v);                                                                                          \
    }                                                                                                          \
  }
