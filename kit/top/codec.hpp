// Named braxel codecs: a name saying what kind of value is coded, with the
// braxel writer and reader of such values.
#pragma once

#include <string>
#include <utility>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"

namespace orvanekit::Codec {

template <class A>
struct t {
  std::string name;
  braxel::Encode::writer<A> enc;
  braxel::Decode::reader<A> dec;
};

template <class A>
t<A> make(std::string name, braxel::Encode::writer<A> enc, braxel::Decode::reader<A> dec) {
  return t<A>{std::move(name), std::move(enc), std::move(dec)};
}

}  // namespace orvanekit::Codec
