// Named codecs of content-addressed values: what turns a value into one
// self-contained braxel document and back.
//
// A codec holds the kit's named codec (the name becomes part of the value's
// store key), a hook `add_to_dec` that attaches a decoding state to a fresh
// decoder before anything is read, and a hook `with_state` that turns the
// caller's state argument into that state and runs the decoding with it.
// `State` and `Arg` are `unit` for codecs that need no state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/top/codec.hpp"
#include "kit/logs/trace.hpp"

namespace orvanex::api::Ca_codec {

using unit = std::monostate;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;

template <class A, class State = unit, class Arg = unit>
struct t {
  using value_type = A;
  using state_type = State;
  using arg_type = Arg;
  // The continuation handed to `with_state`.
  using cont = std::function<A(const State&)>;

  orvanekit::Codec::t<A> codec;
  std::function<void(Decoder&, const State&)> add_to_dec;
  std::function<A(const Arg&, const cont&)> with_state;
};

template <class A, class S, class Arg>
const std::string& name(const t<A, S, Arg>& c) noexcept {
  return c.codec.name;
}

// No state: nothing is attached, and the caller's argument is ignored.
template <class A, class Arg = unit>
t<A, unit, Arg> of_codec(orvanekit::Codec::t<A> k) {
  t<A, unit, Arg> c;
  c.codec = std::move(k);
  c.add_to_dec = [](Decoder&, const unit&) {};
  c.with_state = [](const Arg&, const typename t<A, unit, Arg>::cont& k2) { return k2(unit{}); };
  return c;
}

// One complete document (top value and trailer) written by a fresh encoder.
// The same value always gives the same bytes.
template <class A, class S, class Arg>
std::string encode_to_string(const t<A, S, Arg>& c, const A& v) {
  namespace Enc = orvanekit::braxel::Encode;
  Enc::t e = Enc::create(256);
  Enc::Encode_options o;
  o.encoder = &e;
  return Enc::encode_to_string(c.codec.enc, v, o);
}

// Reads one complete document: the state comes from `with_state`, is attached
// to the new decoder by `add_to_dec`, then the top value is read.  Failures of
// the hooks, the decoder and the reader reach the caller unchanged.
template <class A, class S, class Arg>
A decode_string(const t<A, S, Arg>& c, const std::type_identity_t<Arg>& arg, std::string s) {
  namespace Trace = orvanekit::log::Trace;
  const auto span_data = [&] { return Trace::data{{"strlen", static_cast<std::int64_t>(s.size())}}; };
  return Trace::with_span(__FILE__, __LINE__, "ca-codec.decode-string", span_data, [&]() -> A {
    return c.with_state(arg, [&](const S& st) -> A {
      return orvanekit::braxel::Decode::decode_string(
          [&](Decoder& d) {
            if (c.add_to_dec) c.add_to_dec(d, st);
          },
          c.codec.dec, s);
    });
  });
}

}  // namespace orvanex::api::Ca_codec
