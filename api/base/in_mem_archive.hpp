// A typed byte archive, optionally compressed, that results carry without
// decoding it.  Braxel: [ty; compressed; Blob data].  The bytes are never
// printed, only their size: { ty = "x"; compressed = false; data = <data :size 1.536kB> }.
#pragma once

#include <string>
#include <utility>

#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::In_mem_archive {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// Raw bytes, written as a Blob.
struct data_bytes : std::string {
  data_bytes() = default;
  data_bytes(std::string s) : std::string(std::move(s)) {}  // NOLINT: bytes are their text
};

// "<data :size %a>" with the byte size (999B, 1.536kB ...).
void pp_data(Formatter& f, const data_bytes& d);
// The kit's byte-size printer: "%dB", "%.3fkB", "%.3fMB", "%.3fGB".
void pp_byte_size(Formatter& f, const std::int64_t& n);

namespace detail {
Immediate data_to_braxel(Encoder& e, const data_bytes& d);
data_bytes data_of_braxel(Decoder& d, Offset o);
}  // namespace detail

constexpr orvanekit::derive::Ops<data_bytes> derive_ops(orvanekit::derive::Tag<data_bytes>) {
  return {"Orvanex_api__In_mem_archive", "string", &pp_data, nullptr, nullptr, &detail::data_to_braxel,
          &detail::data_of_braxel};
}

struct raw {
  std::string ty;
  bool compressed;
  data_bytes data;
};
constexpr auto describe(orvanekit::derive::Tag<raw>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__In_mem_archive", "raw").loc("src/core/in_mem_archive", 6, 0, 90),
                field("ty", &raw::ty), field("compressed", &raw::compressed), field("data", &raw::data));
}

void pp_raw(Formatter& f, const raw& r);
std::string show_raw(const raw& r);
ORVANEKIT_DERIVE_CODEC(raw)
Immediate raw_to_braxel_impl(Encoder& e, const raw& r);
raw raw_of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<raw> derive_ops(orvanekit::derive::Tag<raw>) {
  return {"Orvanex_api__In_mem_archive", "raw", &pp_raw, nullptr, nullptr, &raw_to_braxel, &raw_of_braxel};
}

// `'a t`: the archived value's type is only recorded.
template <class A>
using t = raw;

template <class P>
void pp(const P&, Formatter& f, const raw& r) {
  pp_raw(f, r);
}
inline Immediate to_braxel(Encoder& e, const raw& r) { return raw_to_braxel(e, r); }
inline raw of_braxel(Decoder& d, Offset o) { return raw_of_braxel(d, o); }

// Fills the codec cells and registers raw and t, once.
void init();

}  // namespace orvanex::api::In_mem_archive
