// Typed pointers into the content-addressed store.
//
// A pointer is the key under which a value's bytes are stored: values are
// stored as one braxel document written by a named codec, under the key
// "hash:<codec name>:<slug of the document's BLAKE2b-256 digest>", and
// fetched back through any store reader.  A missing value is a structured
// error of kind "CptrNotFoundInStorage"; bytes that do not decode give the
// decoder's structured error unchanged, or "CptrGetOtherErr" for any other
// failure.
//
// `Raw::t` is the pointer itself.  `t<A>` names a pointer to a value of type
// A; the type is only a name for the reader's benefit, any raw pointer may be
// viewed at any type, so `t<A>` is `Raw::t` itself.  In braxel a pointer is
// its key (a tag 7 around the key's String, through the key's codec cells).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/base/chash.hpp"
#include "api/base/error_kinds.hpp"
#include "api/ca_store/ca_codec.hpp"
#include "api/ca_store/common_cstore_.hpp"
#include "api/ca_store/key.hpp"
#include "api/ca_store/reader.hpp"
#include "api/ca_store/writer.hpp"
#include "kit/common/exn.hpp"
#include "kit/derive/ops.hpp"
#include "kit/error/error.hpp"
#include "kit/logs/logs.hpp"
#include "kit/logs/trace.hpp"
#include "kit/log/trace_async.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::ca_store::Ca_ptr {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

namespace Raw {

struct t {
  Key::t key;
};

bool equal(const t& a, const t& b);
int compare(const t& a, const t& b);
// "(cstore.key %s)" with the key text.
std::string show(const t& p);
void pp(Formatter& f, const t& p);
inline Immediate to_braxel(Encoder& e, const t& p) { return Key::to_braxel(e, p.key); }
inline t of_braxel(Decoder& d, Offset o) { return t{Key::of_braxel(d, o)}; }
inline const std::string& to_string(const t& p) noexcept { return p.key; }
inline const std::string& slugify(const t& p) noexcept { return p.key; }
// Parses the text as a key (raising as Key::view does); the text unchanged.
t unslugify_exn(std::string_view text);

// A pointer inside a described record is written as `Ca_ptr.t`.
constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api_ca_store__Ca_ptr", "t", &pp, &equal, &compare, &to_braxel, &of_braxel};
}

}  // namespace Raw

// A pointer to a value of type A.
template <class A>
using t = Raw::t;

template <class F>
const Raw::t& map(const F&, const Raw::t& p) noexcept {
  return p;
}
template <class F>
void iter(const F&, const Raw::t&) noexcept {}

inline const Raw::t& raw(const Raw::t& p) noexcept { return p; }
inline const Raw::t& unsafe_of_raw(const Raw::t& p) noexcept { return p; }
inline Raw::t raw_of_key(Key::t k) { return Raw::t{std::move(k)}; }
inline const Key::t& raw_to_key(const Raw::t& p) noexcept { return p.key; }
inline Raw::t of_key_(Key::t k) { return Raw::t{std::move(k)}; }
inline const Key::t& to_key_(const Raw::t& p) noexcept { return p.key; }
inline const Key::t& key_of_cptr(const Raw::t& p) noexcept { return p.key; }

inline bool equal(const Raw::t& a, const Raw::t& b) { return Raw::equal(a, b); }
inline int compare(const Raw::t& a, const Raw::t& b) { return Raw::compare(a, b); }
inline std::string show(const Raw::t& p) { return Raw::show(p); }
inline void pp(Formatter& f, const Raw::t& p) { Raw::pp(f, p); }

inline Immediate to_braxel_(Encoder& e, const Raw::t& p) { return Raw::to_braxel(e, p); }
inline Raw::t of_braxel_(Decoder& d, Offset o) { return Raw::of_braxel(d, o); }
// The pointed value's codec is not used: only the key is written.
template <class W>
Immediate to_braxel(const W&, Encoder& e, const Raw::t& p) {
  return Raw::to_braxel(e, p);
}
template <class R>
Raw::t of_braxel(const R&, Decoder& d, Offset o) {
  return Raw::of_braxel(d, o);
}

template <class A>
using result = orvanekit::error::Error::result<A>;

namespace detail {
// The key of a stored document: "hash:<codec name>:<slug of its digest>".
Key::t key_of_bytes(const std::string& codec_name, const std::string& bytes);
orvanekit::error::Error::t not_found_error(const Raw::t& p);
// The structured error of the exception being handled: an error record as
// it is, anything else as "CptrGetOtherErr" with the pointer as context.
orvanekit::error::Error::t decode_error(const Raw::t& p);
// Raises the assertion failure of a reader that answered with the wrong number of entries.
[[noreturn]] void broken_reader();
void log_get_l(std::size_t n);
}  // namespace detail

// Encodes the value, names it by the digest of its bytes, hands the bytes to
// the writer and returns the pointer.
template <class A, class S, class Arg>
Raw::t store(Writer::t& w, const Ca_codec::t<A, S, Arg>& c, const A& v) {
  std::string bytes = Ca_codec::encode_to_string(c, v);
  Key::t key = detail::key_of_bytes(Ca_codec::name(c), bytes);
  w.store1(key, [b = std::move(bytes)] { return b; });
  return Raw::t{std::move(key)};
}

// The same for several values, handed to the writer in one `store` call
// (none for the empty list); the pointers in list order.
template <class A, class S, class Arg>
std::vector<Raw::t> store_l(Writer::t& w, const Ca_codec::t<A, S, Arg>& c, const std::vector<A>& vs) {
  std::vector<Writer::item> items;
  std::vector<Raw::t> ptrs;
  items.reserve(vs.size());
  ptrs.reserve(vs.size());
  for (const A& v : vs) {
    std::string bytes = Ca_codec::encode_to_string(c, v);
    Key::t key = detail::key_of_bytes(Ca_codec::name(c), bytes);
    items.emplace_back(key, [b = std::move(bytes)] { return b; });
    ptrs.push_back(Raw::t{std::move(key)});
  }
  Writer::store_l(w, items);
  return ptrs;
}

// The value decoded from what a reader found for the pointer, or the error
// that says why there is none.  Never raises.
template <class A, class S, class Arg>
result<A> decode_value(const Ca_codec::t<A, S, Arg>& c, const std::type_identity_t<Arg>& arg, const Raw::t& p,
                       const std::optional<std::string>& found) {
  namespace Bu = orvanekit::braxel::Util;
  return orvanekit::log::Trace::with_span(__FILE__, __LINE__, "cptr.decode-value", [&]() -> result<A> {
    if (!found) return Bu::Error<orvanekit::error::Error::t>{detail::not_found_error(p)};
    try {
      return Bu::Ok<A>{Ca_codec::decode_string(c, arg, *found)};
    } catch (...) {
      return Bu::Error<orvanekit::error::Error::t>{detail::decode_error(p)};
    }
  });
}

namespace detail {
template <class A>
A unwrap(result<A> r) {
  namespace Bu = orvanekit::braxel::Util;
  if (auto* e = std::get_if<Bu::Error<orvanekit::error::Error::t>>(&r)) {
    orvanekit::error::Error::raise_err(std::move(e->value));
  }
  return std::move(std::get<Bu::Ok<A>>(r).value);
}
}  // namespace detail

template <class A, class S, class Arg>
A decode_value_exn(const Ca_codec::t<A, S, Arg>& c, const std::type_identity_t<Arg>& arg, const Raw::t& p,
                   const std::optional<std::string>& found) {
  return detail::unwrap(decode_value(c, arg, p, found));
}

template <class A, class S, class Arg>
result<A> get(Reader::t& r, const Ca_codec::t<A, S, Arg>& c, const std::type_identity_t<Arg>& arg, const Raw::t& p) {
  return decode_value(c, arg, p, r.find_opt(p.key));
}

// None when the reader holds nothing under the key.
template <class A, class S, class Arg>
std::optional<result<A>> try_get(Reader::t& r, const Ca_codec::t<A, S, Arg>& c, const std::type_identity_t<Arg>& arg, const Raw::t& p) {
  std::optional<std::string> found = r.find_opt(p.key);
  if (!found) return std::nullopt;
  return decode_value(c, arg, p, found);
}

template <class A, class S, class Arg>
A get_exn(Reader::t& r, const Ca_codec::t<A, S, Arg>& c, const std::type_identity_t<Arg>& arg, const Raw::t& p) {
  return detail::unwrap(get(r, c, arg, p));
}

// One `find_l_in_order` call for all the pointers, then the values in order;
// the first missing or undecodable one raises its error.
template <class A, class S, class Arg>
std::vector<A> get_l_exn(Reader::t& r, const Ca_codec::t<A, S, Arg>& c, const std::type_identity_t<Arg>& arg,
                         const std::vector<Raw::t>& ps) {
  if (ps.empty()) return {};
  namespace TA = orvanekit::log::Trace_async;
  return TA::with_span(TA::span_opts{}, __FILE__, __LINE__, "cptr.get-l", [&](const TA::span_handle&) -> std::vector<A> {
    detail::log_get_l(ps.size());
    std::vector<Key::t> keys;
    keys.reserve(ps.size());
    for (const Raw::t& p : ps) keys.push_back(p.key);
    std::vector<std::optional<std::string>> found = r.find_l_in_order(keys);
    if (found.size() != ps.size()) detail::broken_reader();
    std::vector<A> out;
    out.reserve(ps.size());
    for (std::size_t i = 0; i < ps.size(); ++i) out.push_back(decode_value_exn(c, arg, ps[i], found[i]));
    return out;
  });
}

// Registers Raw.t and t, once.
void init();

}  // namespace orvanex::api::ca_store::Ca_ptr
