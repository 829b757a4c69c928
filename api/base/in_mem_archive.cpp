/*
 * Implements the printers for archive bytes, a codec that writes `data_bytes` as a Blob, and the
 * derived codec of `raw`. `init` fills `raw`'s cell and then registers `raw` and the one-parameter
 * alias `t` directly with the type registry, not through the description.
 */
#include "api/base/in_mem_archive.hpp"

#include <mutex>

#include "kit/top/util.hpp"
#include "kit/derive/derive.hpp"
#include "kit/typereg/typereg.hpp"

namespace orvanex::api::In_mem_archive {

namespace Dv = orvanekit::derive;

void pp_byte_size(Formatter& f, const std::int64_t& n) { orvanekit::Util::pp_byte_size(f, n); }

void pp_data(Formatter& f, const data_bytes& d) {
  // The size is printed in place of the bytes, so output stays short whatever the archive holds.
  f.printf("<data :size %a>", pp_byte_size, static_cast<std::int64_t>(d.size()));
}

namespace detail {
Immediate data_to_braxel(Encoder&, const data_bytes& d) {
  // The bytes go out as a Blob and come back through the matching blob decoder.
  return orvanekit::braxel::Immediate::blob(static_cast<const std::string&>(d));
}
data_bytes data_of_braxel(Decoder& d, Offset o) { return data_bytes(orvanekit::braxel::Decode::blob(d, o)); }
}  // namespace detail

void pp_raw(Formatter& f, const raw& r) { Dv::pp(f, r); }
std::string show_raw(const raw& r) { return Dv::show(r); }

ORVANEKIT_DERIVE_CELLS(raw, "src/core/in_mem_archive", 6)
Immediate raw_to_braxel_impl(Encoder& e, const raw& r) { return Dv::to_braxel(e, r); }
raw raw_of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<raw>(d, o); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Te = orvanekit::typereg::Ty_expr;
    namespace Td = orvanekit::typereg::Ty_def;
    Dv::fill(raw_codec_cell);
    // The data field carries the attribute that makes it a Blob, which the
    // description's declarations cannot say: registered directly.
    Td::Record rec;
    // The fields are registered in the same order as `raw`'s members and its Braxel layout of ty,
    // compressed, data; keep the two orders together.
    rec.fields.emplace_back("ty", Te::cstor("string", {}));
    rec.fields.emplace_back("compressed", Te::cstor("bool", {}));
    // The "braxel.use_bytes" attribute is what marks the data field as bytes rather than text in
    // the registered type.
    rec.fields.emplace_back("data", Te::attrs_({{"braxel.use_bytes", ""}}, Te::cstor("string", {})));
    auto& reg = orvanekit::typereg::global();
    orvanekit::typereg::declare(reg, "_none_",
                                {Td::t{"Orvanex_api__In_mem_archive", "raw", {}, std::move(rec), false}});
    // `t` takes one type parameter but is an alias of `raw`, so the parameter is recorded and not
    // used.
    orvanekit::typereg::declare(reg, "_none_",
                                {Td::t{"Orvanex_api__In_mem_archive", "t", {"_tyreg_poly_a"},
                                      Td::Alias{Te::cstor("raw", {})}, false}});
  });
}

}  // namespace orvanex::api::In_mem_archive
