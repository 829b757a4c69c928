/*
 * Builds, parses and encodes store keys, which are plain text of the form kind:qualifier:payload.
 * The makers reject a qualifier containing ':' and join the three parts with colons. view splits
 * at the first two colons and turns the payload back into a hash or name according to the kind
 * word. unslugify, unslugify_exn and the as_ readers all go through view, so they decline or raise
 * on the same texts view rejects. Equality, order and hashing work on the raw text, and init fills
 * the codec cells that to_braxel and of_braxel use.
 */
#include "api/ca_store/key.hpp"

#include <mutex>

#include "api/base/error_kinds.hpp"
#include "api/base/hash.hpp"
#include "api/base/util_braxel.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/common/exn.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error.hpp"
#include "kit/typereg/typereg.hpp"

namespace orvanex::api::ca_store::Key {

namespace Imm = orvanekit::braxel::Immediate;
namespace Dec = orvanekit::braxel::Decode;
namespace Error = orvanekit::error::Error;
namespace Ch = ::orvanex::api::Chash;
namespace Cn = ::orvanex::api::Cname;

ORVANEKIT_DERIVE_CELLS_T(t, "src/lib/ca_store/key", 1)

namespace {

bool has_colon(std::string_view s) { return s.find(':') != std::string_view::npos; }

t join(std::string_view kind, std::string_view qualifier, std::string_view payload) {
  std::string s;
  // Two extra bytes for the two ':' separators, so the appends below never reallocate.
  s.reserve(kind.size() + qualifier.size() + payload.size() + 2);
  s.append(kind).append(1, ':').append(qualifier).append(1, ':').append(payload);
  return t(std::move(s));
}

[[noreturn]] void invalid_key(std::string_view s) {
  Error::failf(Error_kinds::DeserializationError, "Invalid CA Store key: %S", std::string(s));
}

}  // namespace

t chash(std::string_view ty, const Ch::t& h) {
  // A ':' here would shift the split in view and change what the key parses as.
  if (has_colon(ty)) orvanekit::common::invalid_arg("chash key: ty cannot contain ':'");
  return join("hash", ty, Ch::slugify(h));
}

t cname(const Cn::t& c) {
  // Only names that are keys may become cname keys.
  if (!c.is_key) throw orvanekit::common::Assert_failure("src/lib/ca_store/key", 35, 2, 8);
  return join("cname", "id", Cn::slugify(c));
}

t task(std::string_view kind, const Ch::t& h) {
  if (has_colon(kind)) orvanekit::common::invalid_arg("task key: kind cannot contain ':'");
  return join("task", kind, Ch::slugify(h));
}

t custom(std::string_view ns, std::string_view payload) {
  if (has_colon(ns)) orvanekit::common::invalid_arg("custom key: namespace cannot contain ':'");
  return join("custom", ns, payload);
}

// Only the first two colons split; later ones stay in the payload, e.g. "hash:int:ab:cd" gives
// ("hash", "int", "ab:cd"), while "a:b" fails on the second search.
std::tuple<std::string, std::string, std::string> split2_(std::string_view s) {
  auto i = s.find(':');
  if (i == std::string_view::npos) invalid_key(s);
  std::string_view r = s.substr(i + 1);
  auto j = r.find(':');
  if (j == std::string_view::npos) invalid_key(s);
  return {std::string(s.substr(0, i)), std::string(r.substr(0, j)), std::string(r.substr(j + 1))};
}

view_t view(std::string_view k) {
  auto [a, b, c] = split2_(k);
  // The qualifier is kept as written; only the payload is parsed, and a bad hash slug raises from
  // the hash parser.
  if (a == "hash") return Chash{std::move(b), Ch::unslugify(c)};
  if (a == "cname") {
    std::optional<Cn::t> n = Cn::unslugify(c);
    // A cname payload that does not parse is reported as a deserialization error with the payload
    // text.
    if (!n) Error::failf(Error_kinds::DeserializationError, "Invalid cname: %S", c);
    return Cname{std::move(b), std::move(*n)};
  }
  if (a == "task") return Task{std::move(b), Ch::unslugify(c)};
  // Custom payloads are not parsed, so "custom:ns:a:b" views as namespace "ns" and payload "a:b".
  if (a == "custom") return Custom{std::move(b), std::move(c)};
  // Any other kind word is rejected; invalid_key never returns, so control does not fall off the
  // end.
  invalid_key(k);
}

std::optional<t> unslugify(std::string_view text) {
  // The parse is done only to validate; its result is discarded.
  try {
    view(text);
  } catch (...) {
    return std::nullopt;
  }
  return t(std::string(text));
}

t unslugify_exn(std::string_view text) {
  view(text);
  return t(std::string(text));
}

// Raises, like view, on malformed text rather than returning none; none means only a different
// kind.
std::optional<std::pair<std::string, Ch::t>> as_chash(const t& k) {
  view_t v = view(k);
  if (auto* c = std::get_if<Chash>(&v)) return std::make_pair(std::move(c->ty), std::move(c->hash));
  return std::nullopt;
}

std::optional<std::pair<std::string, Ch::t>> as_task(const t& k) {
  view_t v = view(k);
  if (auto* c = std::get_if<Task>(&v)) return std::make_pair(std::move(c->kind), std::move(c->hash));
  return std::nullopt;
}

std::optional<std::pair<std::string, Cn::t>> as_cname(const t& k) {
  view_t v = view(k);
  if (auto* c = std::get_if<Cname>(&v)) return std::make_pair(std::move(c->qualifier), std::move(c->name));
  return std::nullopt;
}

bool is_task(const t& k) { return as_task(k).has_value(); }

bool equal(const t& a, const t& b) { return a.text() == b.text(); }
int compare(const t& a, const t& b) {
  int c = a.text().compare(b.text());
  // std::string::compare may return any negative or positive value; this narrows it to -1, 0 or 1.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
// t derives from std::string, so the key is hashed as its text.
std::int64_t hash(const t& k) { return Hash::hash_string(k); }

std::string show(const t& k) { return "(cstore.key " + k.text() + ")"; }
void pp(Formatter& f, const t& k) { f.string(show(k)); }

void chasher(Ch::builder& b, const t& k) { b.feed(k.text()); }

Immediate to_braxel_impl(Encoder& e, const t& k) {
  // Writes tag 7 around the String immediate of the text.
  return Util_braxel::With_tag7::to_braxel([](Encoder&, const t& x) { return Imm::string(x.text()); }, e, k);
}

t of_braxel_impl(Decoder& d, Offset o) {
  // Reads the string back inside tag 7 without checking that it is a well-formed key.
  return t(Util_braxel::With_tag7::of_braxel([](Decoder& dd, Offset oo) { return Dec::string(dd, oo); }, d, o));
}

void init() {
  static std::once_flag once;
  // call_once makes repeated init calls do nothing.
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    // The modules keys depend on are started before the codec cells are filled.
    orvanekit::typereg::init();
    Error_kinds::init();
    Util_braxel::init();
    Ch::init_module();
    Cn::init();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api_ca_store__Key", "t", {},
                                Dv::tcstor("Util_braxel.With_tag7.t", {Dv::tcstor("string")}))});
    // Installs the sharing caches, which use equal and hash to recognise a key already written.
    Dv::share(to_braxel_ref, of_braxel_ref, &equal, &hash);
  });
}

}  // namespace orvanex::api::ca_store::Key
