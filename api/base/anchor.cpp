/*
 * Gives sub-anchor file names and records their codecs, type registration and per-document
 * sharing. It also lets nested anchors inside `Proof_check` and `Decomp` be printed, compared and
 * coded by dereferencing the shared pointer and calling the anchor's own functions. Each `init`
 * fills its codec cells under a `once_flag`.
 */
#include "api/base/anchor.hpp"

#include <functional>
#include <mutex>
#include <string_view>

#include "api/base/hash.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Sub_anchor {

namespace Dv = orvanekit::derive;
namespace Dec = orvanekit::braxel::Decode;

bool equal_fname(const fname& a, const fname& b) { return static_cast<const std::string&>(a) == b; }
int compare_fname(const fname& a, const fname& b) {
  // Folds `std::string::compare` into -1, 0 or 1. For example, "a" against "b" gives -1.
  int c = static_cast<const std::string&>(a).compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
void pp_fname(Formatter& f, const fname& n) { f.printf("%S", static_cast<const std::string&>(n)); }
std::string show_fname(const fname& n) { return orvanekit::pp::quoted_string(n); }

ORVANEKIT_DERIVE_CELLS(fname, "src/core/sub_anchor", 1)
Immediate fname_to_braxel_impl(Encoder&, const fname& n) {
  return orvanekit::braxel::Immediate::string(static_cast<const std::string&>(n));
}
fname fname_of_braxel_impl(Decoder& d, Offset o) { return fname(Dec::string(d, o)); }

ORVANEKIT_DERIVE_DEFINE_T(t, "src/core/sub_anchor", 11)

std::int64_t hash(const t& s) { return Hash::combine2(Hash::hash_string(s.fname), Hash::hash_int(s.anchor)); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The `fname` cells and alias are filled and declared before `t`'s cells, because `t` has an
    // `fname` field.
    Dv::fill(fname_codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api__Sub_anchor", "fname", {}, Dv::tcstor("string"))});
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
    Dv::share(
        fname_to_braxel_ref, fname_of_braxel_ref, &equal_fname,
        [](const fname& n) {
          // Masks the standard string hash down to its low 62 bits, so the sharing hash is always
          // in [0, 2^62 - 1] and never negative as an `int64_t`. The 12 is the length above which,
          // as the header states, a file name is written once and pointed at afterwards.
          return static_cast<std::int64_t>(std::hash<std::string_view>{}(n) & ((std::uint64_t{1} << 62) - 1));
        },
        12);
    // Equal sub-anchors, by `equal` and `hash`, are written once per document.
    Dv::share(to_braxel_ref, of_braxel_ref, &equal, &hash);
  });
}

}  // namespace orvanex::api::Sub_anchor

namespace orvanex::api::Anchor {

namespace Dv = orvanekit::derive;

ORVANEKIT_DERIVE_DEFINE_T(t, "src/core/anchor", 1)

namespace detail {
void pp_nested(Formatter& f, const nested& a) { pp(f, *a); }
bool equal_nested(const nested& a, const nested& b) { return equal(*a, *b); }
int compare_nested(const nested& a, const nested& b) { return compare(*a, *b); }
Immediate nested_to_braxel(Encoder& e, const nested& a) { return to_braxel(e, *a); }
// Every decoded nested anchor gets a fresh `shared_ptr` through `nested`'s constructor.
nested nested_of_braxel(Decoder& d, Offset o) { return nested(of_braxel(d, o)); }
}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // `Cname` is initialised first because the `Named` case holds a `Cname::t`.
    Cname::init();
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
  });
}

}  // namespace orvanex::api::Anchor
