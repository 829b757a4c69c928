// Every single-bit corruption of valid documents, and every header-like byte
// put in place of any byte, either decodes or fails with
// one of our exceptions: never a crash, a hang or a foreign exception.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "tests/kit/derive/toys.hpp"

namespace {

using namespace toys;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;

// Decodes every one-bit variant of `doc` with `read`; returns how many decoded.
int sweep(const std::string& doc, const std::function<void(const std::string&)>& read) {
  int ok = 0;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string s = doc;
      s[i] = static_cast<char>(s[i] ^ (1 << bit));
      try {
        read(s);
        ++ok;
      } catch (const orvanekit::common::Exn&) {
      }
    }
    // Header bytes with the largest inline numbers and varint escapes.
    for (int b : {0x0f, 0x5f, 0x6f, 0x8f, 0xbf, 0xcf, 0xef, 0xff}) {
      std::string s = doc;
      s[i] = static_cast<char>(b);
      try {
        read(s);
      } catch (const orvanekit::common::Exn&) {
      }
    }
  }
  return ok;
}

template <class R>
std::function<void(const std::string&)> reader(R r) {
  return [r](const std::string& s) { Dec::decode_string(r, s); };
}

TEST(Bitflips, ToyDocuments) {
  toys::init();
  std::vector<shape> shapes = {
      Many{"s", 3, false}, Rec{"q", 7}, Tup{{1, "z"}},
      Nested{{1, 2, "label", true, 2.5}, {{"a"}, {std::string(25, 'w')}, {std::string(25, 'w')}}}};
  for (const auto& v : shapes) {
    std::string doc = Enc::encode_to_string(shape_to_braxel, v);
    sweep(doc, reader(shape_of_braxel));
  }
  sexp deep = List{{Atom{"a"}, List{{List{{}}, Atom{"b"}}}, Atom{"c"}}};
  sweep(Enc::encode_to_string(sexp_to_braxel, deep), reader(sexp_of_braxel));
  garden g{rose<std::string>{Branch<std::string>{{rose<std::string>{Bud<std::string>{"x"}}}, "b"}},
           box<std::int64_t, bool>{{1, 2}, true, {2, false}, 3}};
  sweep(Enc::encode_to_string(garden_to_braxel, g), reader(garden_of_braxel));
  toys::t r{{"c1", "c2"}, Feasible{4}, point{1, 2, "w", false, 1e10}};
  int ok = sweep(Enc::encode_to_string(toys::to_braxel, r), reader(toys::of_braxel));
  EXPECT_GT(ok, 0);  // some flips only change a value
}

}  // namespace
