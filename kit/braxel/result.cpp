/*
 * Decodes the header of an encoded result and rejects any other shape with the codec error.
 */
#include "kit/braxel/result.hpp"

namespace orvanekit::braxel::Util::detail {

std::pair<int, Decode::offset> read_result_header(Decode::t& d, Decode::offset o) {
  Decode::value v = Decode::read(d, o);
  if (const auto* c = std::get_if<Decode::CstorN>(&v)) {
    // A result is constructor 0 or 1 with exactly one item; the pair is the index and that item's
    // offset.
    if ((c->idx == 0 || c->idx == 1) && c->c.num_items == 1) return {static_cast<int>(c->idx), c->c.off};
  }
  Common_::fail("expected result");
}

}  // namespace orvanekit::braxel::Util::detail
