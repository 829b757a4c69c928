// Corrupted vocabulary documents: every single-bit flip and every truncation
// of the committed fixtures either decodes or fails with one of our own
// exceptions; nothing crashes, hangs or escapes as a foreign exception.
#include <gtest/gtest.h>

#include <functional>

#include "kit/common/exn.hpp"
#include "tests/api/base/vocab_support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace TV = orvanex::api::Ty_view;

using Reader = std::function<void(std::string)>;

// These wrap typed readers as plain string consumers, so list and single-value readers share one
// Case table.
template <class R>
Reader list_reader(R r) {
  return [r](std::string s) { decode_list(r, std::move(s)); };
}
template <class R>
Reader one_reader(R r) {
  return [r](std::string s) { decode(r, std::move(s)); };
}

// Pairs a committed fixture name with the reader that must survive every corruption of it.
struct Case {
  const char* fixture;
  Reader read;
};

std::vector<Case> cases() {
  auto r_s = [](Dec::t& d, Dec::offset o) { return Dec::string(d, o); };
  // Type definitions are polymorphic, so def_reader fixes their element reader to Dec::string.
  auto def_reader = [r_s](Dec::t& d, Dec::offset o) { return TV::def_poly_of_braxel(r_s, d, o); };
  return {
      {"uid_views", list_reader(orvanex::api::Uid::of_braxel)},
      {"uid_set", one_reader(orvanex::api::Uid_set::of_braxel)},
      {"uid_set_unordered", one_reader(orvanex::api::Clique::of_braxel)},
      {"consts", list_reader(orvanex::api::Const::of_braxel)},
      {"const_float32", one_reader(orvanex::api::Const::of_braxel)},
      {"builtin_funs", list_reader(orvanex::api::Builtin::Fun::of_braxel)},
      {"builtin_ty", one_reader(orvanex::api::Builtin::Ty::of_braxel)},
      {"def_algebraic", one_reader(def_reader)},
      {"def_record", one_reader(def_reader)},
      {"def_builtin", one_reader(def_reader)},
      {"def_alias", one_reader(def_reader)},
      {"sub_anchors", list_reader(orvanex::api::Sub_anchor::of_braxel)},
      {"anchors", list_reader(orvanex::api::Anchor::of_braxel)},
  };
}

// Runs the reader; false when something other than our exceptions escaped.
bool contained(const Reader& read, std::string doc, std::string& what) {
  // Exn subclasses count as contained and the decoded value is dropped. Any other std::exception
  // fails the case and reports its message.
  try {
    read(std::move(doc));
  } catch (const orvanekit::common::Exn&) {
  } catch (const std::exception& e) {
    what = e.what();
    return false;
  }
  return true;
}

TEST(Vocab_hostile, BitFlips) {
  vocab_support::init();
  // The depth limit holds until the end of the test, bounding recursion while corrupted documents
  // are read.
  orvanekit::common::Scoped_depth_limit limit(2000);
  for (const Case& c : cases()) {
    std::string doc = vocab_fixture(c.fixture);
    for (std::size_t i = 0; i < doc.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string bad = doc;
        // Each of the eight bits of every byte is flipped on a fresh copy, so every document
        // carries exactly one error.
        bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
        std::string what;
        EXPECT_TRUE(contained(c.read, bad, what)) << c.fixture << " byte " << i << " bit " << bit << ": " << what;
      }
    }
  }
}

TEST(Vocab_hostile, Truncations) {
  vocab_support::init();
  for (const Case& c : cases()) {
    std::string doc = vocab_fixture(c.fixture);
    // Every proper prefix, from the empty string up to one byte short, must decode or fail with
    // our own exception.
    for (std::size_t n = 0; n < doc.size(); ++n) {
      std::string what;
      EXPECT_TRUE(contained(c.read, doc.substr(0, n), what)) << c.fixture << " cut at " << n << ": " << what;
    }
  }
}

}  // namespace
