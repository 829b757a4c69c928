/*
 * Implements the codecs, equality, ordering, hashing, printers and slug conversion for content
 * names. Encoding and decoding wrap the derived record codec of `t_` in the tag-6 helpers of
 * Util_braxel, and `equal` and `compare` wrap the record's own comparisons the same way. The slug
 * form is the name, the separator and the hash's slug, with "notkey-" in front for a non-key, and
 * `unslugify` parses that form back. `init` must run before the codec cells are used.
 */
#include "api/base/cname.hpp"

#include <mutex>

#include "api/base/hash.hpp"
#include "kit/common/exn.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Cname {

ORVANEKIT_DERIVE_DEFINE(t_, "src/core/cname", 9)

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/cname", 18)

Immediate to_braxel_impl(Encoder& e, const t& c) {
  // The cast to `t_` hands the plain record to the derived `t__to_braxel`, and the helper writes
  // it inside tag 6.
  return Util_braxel::With_tag6::to_braxel(t__to_braxel, e, static_cast<const t_&>(c));
}
t of_braxel_impl(Decoder& d, Offset o) { return t{Util_braxel::With_tag6::of_braxel(t__of_braxel, d, o)}; }

bool equal(const t& a, const t& b) { return Util_braxel::With_tag6::equal_tagged(equal_t_)(a, b); }
int compare(const t& a, const t& b) { return Util_braxel::With_tag6::compare_tagged(compare_t_)(a, b); }

// Every field takes part; a key and a non-key with the same name and hash differ, since
// `hash_bool` feeds 1 for true and 2 for false.
std::int64_t hash(const t& c) {
  return Hash::combine3(Hash::hash_string(c.name), Hash::hash_string(c.chash.bytes), Hash::hash_bool(c.is_key));
}

void pp_name(Formatter& f, const t& c) { f.string(c.name); }
void pp(Formatter& f, const t& c) { f.printf("%s/%a", c.name, Chash::pp, c.chash); }
std::string show(const t& c) { return c.name + "/" + Chash::to_string(c.chash); }
void pp_abbrev(Formatter& f, const t& c) { f.printf("%s/%a", c.name, Chash::pp_abbrev, c.chash); }
std::string show_abbrev(const t& c) { return c.name + "/" + Chash::show_abbrev(c.chash); }

std::string slugify(const t& c) {
  std::string s = c.name;
  s += sep;
  s += Chash::slugify(c.chash);
  // The key flag is kept only through the prefix, so a non-key "n/H" becomes "notkey-n/H".
  return c.is_key ? s : "notkey-" + s;
}

std::optional<t> unslugify(std::string_view text) {
  // Texts of 33 characters or fewer return none before any search or parse.
  if (text.size() <= 33) return std::nullopt;
  // The last separator is used, so a name that itself contains '/' stays whole in the left part.
  auto i = text.rfind(sep);
  if (i == std::string_view::npos) return std::nullopt;
  std::string_view left = text.substr(0, i);
  bool is_key = true;
  if (left.substr(0, 7) == "notkey-") {
    left.remove_prefix(7);
    is_key = false;
  }
  // A separator in the final position raises `invalid_arg` here rather than returning none.
  if (i + 1 > text.size() - 1) orvanekit::common::invalid_arg("String.sub / Bytes.sub");
  // The hash part runs from just after the separator up to the character before the last one; for
  // a size of 50 and a separator at index 10, it starts at 11 and is 38 characters long.
  std::string_view h = text.substr(i + 1, text.size() - 1 - (i + 1));
  Chash::t parsed;
  try {
    parsed = Chash::unslugify(h);
  } catch (const orvanekit::common::Invalid_argument&) {
    return std::nullopt;
  }
  return t{std::string(left), std::move(parsed), is_key};
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    // The dependencies are set up first, so their codecs exist before this type's cells are
    // filled.
    Chash::init_module();
    Util_braxel::init();
    // The record's cell is filled before its types are declared and before the wrapped cell, which
    // encodes through it.
    Dv::fill(t__codec_cell);
    Dv::declare_types<t_>();
    Dv::fill(codec_cell);
    Dv::declare(
        {Dv::alias_decl("Orvanex_api__Cname", "t", {}, Dv::tcstor("Util_braxel.With_tag6.t", {Dv::tcstor("t_")}))});
    // This installs the sharing caches around the public codecs, with `equal` and `hash` deciding
    // which names are merged.
    Dv::share(to_braxel_ref, of_braxel_ref, &equal, &hash);
  });
}

}  // namespace orvanex::api::Cname
