// Keys of the content-addressed store.
//
// A key is its text, three parts joined by ':': a kind word, a qualifier and
// a payload.
//
//   "hash:<type name>:<slug of a content hash>"
//   "cname:id:<slug of a content-addressed name that is a key>"
//   "task:<task kind>:<slug of a content hash>"
//   "custom:<namespace>:<any text>"
//
// The qualifier never holds ':'; the payload may, since a key is split at its
// first two colons only.  `view` parses a key into its parts.  In braxel a key
// is a tag 7 around the String of its text; the codec cells are wrapped in the
// sharing caches (a key written twice in one document is written once), and
// the reader does not check the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "api/base/chash.hpp"
#include "api/base/cname.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/ops.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::ca_store::Key {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// The key text.  A type of its own (rather than a bare std::string) so that
// a key inside a described record goes through the key's codec.
struct t : std::string {
  using std::string::string;
  t() = default;
  explicit t(std::string text) : std::string(std::move(text)) {}
  const std::string& text() const noexcept { return *this; }
};

// ---- The parsed form ----

struct Chash {
  std::string ty;
  ::orvanex::api::Chash::t hash;
};
struct Cname {
  std::string qualifier;
  ::orvanex::api::Cname::t name;
};
struct Task {
  std::string kind;
  ::orvanex::api::Chash::t hash;
};
struct Custom {
  std::string ns;
  std::string payload;
};
struct view_t : std::variant<Chash, Cname, Task, Custom> {
  using variant::variant;
};

// ---- Making keys ----

// Invalid_argument "chash key: ty cannot contain ':'".
t chash(std::string_view ty, const ::orvanex::api::Chash::t& h);
// The name must be a key (a caller error otherwise: Assert_failure).
t cname(const ::orvanex::api::Cname::t& c);
// Invalid_argument "task key: kind cannot contain ':'".
t task(std::string_view kind, const ::orvanex::api::Chash::t& h);
// Invalid_argument "custom key: namespace cannot contain ':'".
t custom(std::string_view ns, std::string_view payload);

// ---- Reading keys ----

// The text before the first ':', between it and the second, and the rest.
// Fewer than two ':' is a "DeserializationError": "Invalid CA Store key: %S".
std::tuple<std::string, std::string, std::string> split2_(std::string_view s);
// The parts of a key; raises on a malformed one ("DeserializationError", or
// the content-hash parser's own errors for a bad hash payload).
view_t view(std::string_view k);
// The text when `view` accepts it; none when `view` raises anything.
std::optional<t> unslugify(std::string_view text);
// `view` (raising as it raises), then the text unchanged.
t unslugify_exn(std::string_view text);
std::optional<std::pair<std::string, ::orvanex::api::Chash::t>> as_chash(const t& k);
std::optional<std::pair<std::string, ::orvanex::api::Chash::t>> as_task(const t& k);
std::optional<std::pair<std::string, ::orvanex::api::Cname::t>> as_cname(const t& k);
bool is_task(const t& k);

// ---- Conversions and companions ----

inline const std::string& to_string(const t& k) noexcept { return k; }
// No check of the text.
inline t of_string(std::string s) { return t(std::move(s)); }
inline const std::string& slugify(const t& k) noexcept { return k; }

bool equal(const t& a, const t& b);
int compare(const t& a, const t& b);
// hash_string of the text.
std::int64_t hash(const t& k);
// "(cstore.key %s)".
std::string show(const t& k);
void pp(Formatter& f, const t& k);
// Feeds the text's bytes to a content-hash builder, as they are.
void chasher(::orvanex::api::Chash::builder& b, const t& k);

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& k);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api_ca_store__Key", "t", &pp, &equal, &compare, &to_braxel, &of_braxel};
}

// Fills the codec cells, registers `t` and installs the sharing caches, once.
void init();

}  // namespace orvanex::api::ca_store::Key
