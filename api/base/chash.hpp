// Content hashes: the 32-byte BLAKE2b-256 digest of a value's bytes.
//
// Text forms use the URL-safe Base64 alphabet: `to_string` without padding
// (43 characters for a digest), `slugify` with it (44).  Parsing accepts both
// and checks the size: 32 bytes, or the placeholder `dummy` (DE AD BE EF);
// anything else is a "DeserializationError".  The braxel form is a Blob of the
// bytes; its reader does not check the size.  The writer shares every
// non-empty hash within one encoder (written once as a Blob of its own).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sodium.h>

#include "api/base/util_braxel.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Chash {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

struct t {
  std::string bytes;
};

inline constexpr std::size_t digest_size = 32;

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& h);
t of_braxel_impl(Decoder& d, Offset o);

// Same bytes.
bool equal(const t& a, const t& b);
// Byte-string order, bytes unsigned, a prefix first.
int compare(const t& a, const t& b);
// FNV-1 of the bytes (hash_string of the hash combiners).
std::int64_t hash(const t& h);
std::int64_t hash_as_int(const t& h);

std::string to_string(const t& h);
t _of_string(std::string_view text);
std::string slugify(const t& h);
t unslugify(std::string_view text);
std::string show(const t& h);
void pp(Formatter& f, const t& h);
// The first 6 bytes as text (8 characters); Invalid_argument for fewer bytes.
std::string show_abbrev(const t& h);
void pp_abbrev(Formatter& f, const t& h);

// DE AD BE EF.
const t& dummy();
// The size check.
t _of_bin(std::string bytes);
inline const std::string& to_bin(const t& h) { return h.bytes; }
// Digest of a file's whole contents (Sys_error when it cannot be read).
t hash_file(const std::string& path);

struct Hasher {
  std::size_t operator()(const t& h) const { return static_cast<std::size_t>(hash_as_int(h)); }
};
struct Equal {
  bool operator()(const t& a, const t& b) const { return equal(a, b); }
};
template <class V>
using Tbl = std::unordered_map<t, V, Hasher, Equal>;

// ---- The builder: a digest over a fixed byte stream of structured data ----

class builder {
 public:
  builder();
  void feed(const void* p, std::size_t n);
  void feed(std::string_view s) { feed(s.data(), s.size()); }
  void feed_u64(std::uint64_t v);
  void feed_u32(std::uint32_t v);
  // The digest (always 32 bytes).
  t finalize();

 private:
  crypto_generichash_state st_;
  unsigned char scratch_[8];
};

// A hasher of V: feeds a V's bytes to a builder.
template <class V>
using hasher = void (*)(builder&, const V&);

// A fresh digest state: BLAKE2b, 32-byte output, empty key.
crypto_generichash_state new_hash_();
builder new_builder_();
inline builder init() { return new_builder_(); }
t finalize(builder& b);

// Base values.
void int_(builder& b, const std::int64_t& n);
void int64(builder& b, const std::int64_t& n);
void int32(builder& b, const std::int32_t& n);
void nativeint(builder& b, const std::int64_t& n);
void bool_(builder& b, const bool& v);
void char_(builder& b, const char& c);
void string(builder& b, const std::string& s);
void float_(builder& b, const double& x);
void sub_hash(builder& b, const t& h);
void z(builder& b, const mpz_class& x);
void q(builder& b, const Util_braxel::Q::t& r);

// `make(f, x)`: a fresh builder fed x with f, finalised.
template <class F, class V>
t make(const F& f, const V& x) {
  builder b;
  f(b, x);
  return b.finalize();
}

// Containers: each returns a hasher (a callable of a builder and a value).
template <class F>
auto list(F f) {
  return [f](builder& b, const auto& xs) {
    b.feed("(list");
    b.feed_u64(static_cast<std::uint64_t>(std::size(xs)));
    for (const auto& x : xs) f(b, x);
    b.feed(")");
  };
}
template <class F>
auto array(F f) {
  return [f](builder& b, const auto& xs) {
    b.feed("(array");
    b.feed_u64(static_cast<std::uint64_t>(std::size(xs)));
    for (const auto& x : xs) f(b, x);
    b.feed(")");
  };
}
// An iteration `each(yield)`.
template <class F>
auto iter(F f) {
  return [f](builder& b, const auto& each) {
    b.feed("(iter");
    each([&](const auto& x) { f(b, x); });
    b.feed(")");
  };
}
template <class F>
auto seq(F f) {
  return [f](builder& b, const auto& each) {
    b.feed("(seq");
    each([&](const auto& x) { f(b, x); });
    b.feed(")");
  };
}
template <class F>
auto option(F f) {
  return [f](builder& b, const auto& o) {
    if (!o) {
      b.feed("none");
    } else {
      b.feed("some");
      f(b, *o);
    }
  };
}
// Results as std::variant<Ok, Error>.
template <class Fok, class Ferr>
auto result(Fok fok, Ferr ferr) {
  return [fok, ferr](builder& b, const auto& r) {
    if (r.index() == 0) {
      b.feed("ok:");
      fok(b, std::get<0>(r));
    } else {
      b.feed("err:");
      ferr(b, std::get<1>(r));
    }
  };
}
template <class Fa, class Fb>
auto pair(Fa fa, Fb fb) {
  return [fa, fb](builder& b, const auto& p) {
    fa(b, p.first);
    fb(b, p.second);
  };
}
template <class Fa, class Fb, class Fc>
auto triple(Fa fa, Fb fb, Fc fc) {
  return [fa, fb, fc](builder& b, const auto& x) {
    fa(b, std::get<0>(x));
    fb(b, std::get<1>(x));
    fc(b, std::get<2>(x));
  };
}
template <class Fa, class Fb, class Fc, class Fd>
auto quad(Fa fa, Fb fb, Fc fc, Fd fd) {
  return [fa, fb, fc, fd](builder& b, const auto& x) {
    fa(b, std::get<0>(x));
    fb(b, std::get<1>(x));
    fc(b, std::get<2>(x));
    fd(b, std::get<3>(x));
  };
}
template <class Fmap, class H>
auto map(Fmap f, H h) {
  return [f, h](builder& b, const auto& x) { h(b, f(x)); };
}
// Order-insensitive: the elements' own digests, sorted, fed as a list.
template <class F>
auto list_sorted(F f) {
  return [f](builder& b, const auto& xs) {
    std::vector<t> ds;
    for (const auto& x : xs) ds.push_back(make(f, x));
    std::stable_sort(ds.begin(), ds.end(), [](const t& a, const t& c) { return compare(a, c) < 0; });
    b.feed("(slist");
    b.feed_u64(static_cast<std::uint64_t>(ds.size()));
    list(&sub_hash)(b, ds);
    b.feed(")");
  };
}

// Fills and wraps the codec cells and registers `t`, once.
void init_module();

}  // namespace orvanex::api::Chash

namespace orvanekit::derive {
constexpr Ops<orvanex::api::Chash::t> derive_ops(Tag<orvanex::api::Chash::t>) {
  namespace Ch = orvanex::api::Chash;
  return {"Orvanex_api__Chash", "t", &Ch::pp, &Ch::equal, &Ch::compare, &Ch::to_braxel, &Ch::of_braxel};
}
}  // namespace orvanekit::derive
