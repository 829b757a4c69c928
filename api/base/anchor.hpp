// Where something comes from.
//
// A sub-anchor names a place inside a named source: a file name and an anchor
// number (braxel: [fname; Int]).  Its file names and records are shared within
// a document: a file name longer than 12 bytes is written once and pointed at
// afterwards, and equal sub-anchors are written once.
//
// An anchor says what a task or result is about: a content-addressed name, an
// evaluation number, or a proof check or decomposition of another anchor
// (braxel: a constructor with one argument, index in declaration order).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "api/base/cname.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Sub_anchor {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// A file name: a string with codecs and sharing of its own.
struct fname : std::string {
  fname() = default;
  fname(std::string s) : std::string(std::move(s)) {}  // NOLINT: a file name is its text
  fname(const char* s) : std::string(s) {}            // NOLINT
};

bool equal_fname(const fname& a, const fname& b);
int compare_fname(const fname& a, const fname& b);
// "%S".
void pp_fname(Formatter& f, const fname& n);
std::string show_fname(const fname& n);
ORVANEKIT_DERIVE_CODEC(fname)
Immediate fname_to_braxel_impl(Encoder& e, const fname& n);
fname fname_of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<fname> derive_ops(orvanekit::derive::Tag<fname>) {
  return {"Orvanex_api__Sub_anchor", "fname", &pp_fname, &equal_fname, &compare_fname, &fname_to_braxel,
          &fname_of_braxel};
}

struct t {
  Sub_anchor::fname fname;
  std::int64_t anchor;
};
constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__Sub_anchor", "t").loc("src/core/sub_anchor", 11, 0, 60),
                field("fname", &t::fname), field("anchor", &t::anchor));
}
// pp, show, equal, compare, the codec cells and the public codecs.
ORVANEKIT_DERIVE_COMPANIONS_T(t)

// combine2 (hash_string fname) (hash_int anchor).
std::int64_t hash(const t& s);

struct Hasher {
  std::size_t operator()(const t& s) const { return static_cast<std::size_t>(hash(s)); }
};
struct Equal {
  bool operator()(const t& a, const t& b) const { return equal(a, b); }
};
struct Less {
  bool operator()(const t& a, const t& b) const { return compare(a, b) < 0; }
};
namespace Tbl {
template <class V>
using t = std::unordered_map<Sub_anchor::t, V, Hasher, Equal>;
}
namespace Map {
template <class V>
using t = std::map<Sub_anchor::t, V, Less>;
}

// Fills the codec cells, registers fname and t, and installs the caches, once.
void init();

}  // namespace orvanex::api::Sub_anchor

namespace orvanex::api::Anchor {

using Sub_anchor::Decoder;
using Sub_anchor::Encoder;
using Sub_anchor::Formatter;
using Sub_anchor::Immediate;
using Sub_anchor::Offset;

struct t;

// A nested anchor (Proof_check, Decomp), shared.
class nested {
 public:
  nested(t a);  // NOLINT: an anchor nests as itself
  const t& operator*() const noexcept { return *p_; }
  const t* operator->() const noexcept { return p_.get(); }

 private:
  std::shared_ptr<const t> p_;
};

struct Named {
  Cname::t name;
};
struct Eval {
  std::int64_t n;
};
struct Proof_check {
  nested a;
};
struct Decomp {
  nested a;
};

struct t : std::variant<Named, Eval, Proof_check, Decomp> {
  using variant::variant;
};

constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__Anchor", "t").loc("src/core/anchor", 1, 0, 147), args<Named>("Named", &Named::name),
                 args<Eval>("Eval", &Eval::n), args<Proof_check>("Proof_check", &Proof_check::a),
                 args<Decomp>("Decomp", &Decomp::a));
}
// pp, show, equal, compare, the codec cells and the public codecs.
ORVANEKIT_DERIVE_COMPANIONS_T(t)

inline nested::nested(t a) : p_(std::make_shared<const t>(std::move(a))) {}

namespace detail {
void pp_nested(Formatter& f, const nested& a);
bool equal_nested(const nested& a, const nested& b);
int compare_nested(const nested& a, const nested& b);
Immediate nested_to_braxel(Encoder& e, const nested& a);
nested nested_of_braxel(Decoder& d, Offset o);
}  // namespace detail

// A nested anchor is written, read, printed and compared as the anchor itself
// (through the anchor's own codec cells).
constexpr orvanekit::derive::Ops<nested> derive_ops(orvanekit::derive::Tag<nested>) {
  return {"Orvanex_api__Anchor",     "t",
          &detail::pp_nested,        &detail::equal_nested,
          &detail::compare_nested,   &detail::nested_to_braxel,
          &detail::nested_of_braxel};
}

// Fills the codec cells and registers t, once.
void init();

}  // namespace orvanex::api::Anchor
