// Every single-bit corruption of the core fixtures either decodes or fails
// with one of our exceptions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/api/base/core_support.hpp"

namespace {

using namespace core_support;

// For every byte, this tries each of its eight single-bit flips, then overwrites it with each of
// eight fixed byte values, and decodes the whole document as a list. Only exceptions derived from
// orvanekit::common::Exn are caught, so any other exception or a crash fails the test.
template <class R>
void sweep(const std::string& doc, R item_reader) {
  for (std::size_t i = 0; i < doc.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string s = doc;
      s[i] = static_cast<char>(s[i] ^ (1 << bit));
      try {
        // Only the list length is returned and then discarded, because the test checks only that
        // decoding ends normally or with an Exn.
        decode([&](Dec::t& d, Dec::offset o) { return Dec::list_of(item_reader, d, o).size(); }, s);
      } catch (const orvanekit::common::Exn&) {
      }
    }
    for (int b : {0x0f, 0x5f, 0x6f, 0x8f, 0xbf, 0xcf, 0xef, 0xff}) {
      std::string s = doc;
      s[i] = static_cast<char>(b);
      try {
        decode([&](Dec::t& d, Dec::offset o) { return Dec::list_of(item_reader, d, o).size(); }, s);
      } catch (const orvanekit::common::Exn&) {
      }
    }
  }
}

TEST(Core_bitflips, Fixtures) {
  core_support::init();
  sweep(fixture("z_values.bin"), orvanex::api::Util_braxel::Z::of_braxel);
  sweep(fixture("q_values.bin"), orvanex::api::Util_braxel::Q::of_braxel);
  sweep(fixture("chash_shared.bin"), orvanex::api::Chash::of_braxel);
  sweep(fixture("cname_shared.bin"), orvanex::api::Cname::of_braxel);
  sweep(fixture("builtin_kinds.bin"), orvanex::api::Builtin_data::kind_of_braxel);
}

}  // namespace
