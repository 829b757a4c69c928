// The operations a field's type offers to the generic walkers.
//
// A type that is used inside described types but whose companions are its
// own (hand-written printers, codecs behind codec cells, sharing caches)
// publishes them with an ADL-found function
//
//     constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
//       return {.pp = &pp, .equal = &equal, .compare = &compare,
//               .to_braxel = &to_braxel, .of_braxel = &of_braxel};
//     }
//
// (the companion macros of companions.hpp write it).  A null entry means the
// type lacks that companion; a walker that reaches it raises a Failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/braxel/types.hpp"
#include "kit/derive/desc.hpp"

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"

namespace orvanekit::pp {
class Formatter;
}

namespace orvanekit::derive {

// Our names for the codec's parts.
using Formatter = pp::Formatter;

template <class T>
struct Ops {
  // Who the type is, for registered declarations that mention it.
  std::string_view unit{};  // "Orvanex_api__Chash"
  std::string_view name{};  // "t"
  void (*pp)(Formatter&, const T&) = nullptr;
  bool (*equal)(const T&, const T&) = nullptr;
  int (*compare)(const T&, const T&) = nullptr;
  braxel::Immediate::t (*to_braxel)(braxel::Encode::t&, const T&) = nullptr;
  T (*of_braxel)(braxel::Decode::t&, braxel::Types::offset) = nullptr;
};

// A field's type lacks the companion a walker needs: a programming error.
[[noreturn]] void missing_op(std::string_view type_name, const char* what);

template <class T>
concept Has_ops = requires { derive_ops(Tag<T>{}); };

template <Has_ops T>
inline constexpr Ops<T> ops_of = derive_ops(Tag<T>{});

}  // namespace orvanekit::derive
