/*
 * Implements logic fragments as a bit set built from a shared bit-field maker, together with their
 * printing and their Braxel codec, which writes and reads the bits as one integer. `init` must
 * allocate the maker's fields in the flags' order, freeze it, and then fill the codec cell.
 */
#include "api/base/logic_fragment.hpp"

#include <mutex>

#include "kit/common/exn.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Logic_fragment {

namespace Dv = orvanekit::derive;

// The maker is a function-local static, created on first use and shared by every caller.
orvanekit::Bit_field::Make& B() {
  static orvanekit::Bit_field::Make b;
  return b;
}

// Each flag becomes one boolean of the expanded record, and printing goes through that record.
expanded expand(t s) { return {get(dt, s), get(lra, s), get(lia, s), get(nra, s), get(nia, s)}; }
void pp_expanded(Formatter& f, const expanded& e) { Dv::pp(f, e); }
void pp(Formatter& f, const t& s) { pp_expanded(f, expand(s)); }
std::string show(const t& s) { return orvanekit::pp::show(pp, s); }

Immediate ser_(Encoder&, const t& s) { return orvanekit::braxel::Immediate::int64(s.bits); }
// Decoding takes the integer as is and does not check which bits are set.
t deser_(Decoder& d, Offset o) { return t{orvanekit::braxel::Decode::int_truncate(d, o)}; }

Dv::Codec_cells<t> codec_cell{&ser_, &deser_, {"src/core/logic_fragment", 12}};

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& b = B();
    // Each allocated field must equal the bits of the matching constant, so the list must stay in
    // declaration order; `reserved1` is included so that later positions line up. A mismatch fails
    // at start-up.
    for (t flag : {dt, reserved1, lra, lia, nra, nia}) {
      if (b.mk_field() != flag.bits) orvanekit::common::fail("Logic_fragment: flags out of order");
    }
    // The maker is frozen only after every flag has been allocated.
    b.freeze();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api__Logic_fragment", "t", {}, Dv::tcstor("B.t"))});
  });
}

}  // namespace orvanex::api::Logic_fragment
