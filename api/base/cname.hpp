// Content-addressed names: a name, the content hash of what it names, and
// whether the pair is a key into the content-addressed store.
//
// `t_` is the record; `t` is the same record travelling inside a braxel tag 6
// (With_tag6), with its own codec cells wrapped in the sharing caches, and
// its hand-written printers ("name/hash") and slug forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/base/chash.hpp"
#include "api/base/util_braxel.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Cname {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

struct t_ {
  std::string name;
  Chash::t chash;
  bool is_key = false;
};
constexpr auto describe(orvanekit::derive::Tag<t_>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__Cname", "t_").loc("src/core/cname", 9, 0, 64), field("name", &t_::name),
                field("chash", &t_::chash), field("is_key", &t_::is_key));
}
ORVANEKIT_DERIVE_COMPANIONS(t_)

// `t_ Util_braxel.With_tag6.t`.
struct t : t_ {
  t() = default;
  t(t_ v) : t_(std::move(v)) {}  // NOLINT: a name is its record
  t(std::string name, Chash::t chash, bool is_key) : t_{std::move(name), std::move(chash), is_key} {}
};

// The separator of the slug form.
inline constexpr char sep = '/';

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& c);
t of_braxel_impl(Decoder& d, Offset o);

bool equal(const t& a, const t& b);
int compare(const t& a, const t& b);
std::int64_t hash(const t& c);

// The name alone.
void pp_name(Formatter& f, const t& c);
// "name/<43-character hash>".
void pp(Formatter& f, const t& c);
std::string show(const t& c);
// "name/<8-character hash>".
void pp_abbrev(Formatter& f, const t& c);
std::string show_abbrev(const t& c);

// "name/<44-character slug>", with "notkey-" in front for a non-key.
std::string slugify(const t& c);
// The name back from a slug; none for a text of at most 33 characters, without
// "/", or whose hash part is not Base64.  A hash part of the wrong size raises
// the "DeserializationError" of content hashes.
std::optional<t> unslugify(std::string_view text);

// Fills the codec cells, registers t_ and t, and installs the sharing caches, once.
void init();

}  // namespace orvanex::api::Cname

namespace orvanekit::derive {
constexpr Ops<orvanex::api::Cname::t> derive_ops(Tag<orvanex::api::Cname::t>) {
  namespace Cn = orvanex::api::Cname;
  return {"Orvanex_api__Cname", "t", &Cn::pp, &Cn::equal, &Cn::compare, &Cn::to_braxel, &Cn::of_braxel};
}
}  // namespace orvanekit::derive
