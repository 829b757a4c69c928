// Helpers of the vocabulary tests: start-up of the modules under test, the
// committed fixtures of tests/fixtures/vocab/, and small value builders.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "api/base/anchor.hpp"
#include "api/base/as_trigger.hpp"
#include "api/base/builtin.hpp"
#include "api/base/const.hpp"
#include "api/base/in_mem_archive.hpp"
#include "api/base/logic_fragment.hpp"
#include "api/base/stat_time.hpp"
#include "api/base/ty_view.hpp"
#include "api/base/uid.hpp"
#include "api/base/uid_set.hpp"
#include "api/base/upto.hpp"
#include "tests/api/base/core_support.hpp"
#include "tests/support/support.hpp"

namespace vocab_support {

// Runs core_support::init first, then each module's init in a fixed sequence. The golden list in
// vocab_registry_test follows the same sequence, except In_mem_archive, which that test's filter
// excludes.
inline void init() {
  core_support::init();
  orvanex::api::Uid::init();
  orvanex::api::Uid_set::init();
  orvanex::api::Clique::init();
  orvanex::api::Const::init();
  orvanex::api::Builtin::init();
  orvanex::api::Ty_view::init();
  orvanex::api::Sub_anchor::init();
  orvanex::api::Anchor::init();
  orvanex::api::Upto::init();
  orvanex::api::Stat_time::init();
  orvanex::api::Logic_fragment::init();
  orvanex::api::In_mem_archive::init();
  orvanex::api::As_trigger::init();
}

// A committed fixture written by tests/tools/fixture_vocab.py.
inline std::string vocab_fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/vocab/" + name + ".bin"); }

namespace Uid = orvanex::api::Uid;

// The two generative builders differ only in gen_kind: Local for local, To_be_rewritten for temp.
inline Uid::t local(std::string name, std::int64_t id) { return Uid::generative(std::move(name), id, Uid::Local{}); }
inline Uid::t temp(std::string name, std::int64_t id) { return Uid::generative(std::move(name), id, Uid::To_be_rewritten{}); }
inline Uid::t pers(std::string name) { return Uid::persistent(std::move(name)); }
// Wraps the builtin kind as the Uid's Builtin view.
inline Uid::t builtin(std::string name, orvanex::api::Builtin_data::kind k) {
  return Uid::make(std::move(name), Uid::Builtin{std::move(k)});
}
// A fixed 32-byte hash whose bytes are 0, 1, ..., 31, so fixtures and expected texts built from it
// are the same on every run.
inline orvanex::api::Chash::t hash_0_31() {
  std::string s;
  for (int i = 0; i < 32; ++i) s.push_back(static_cast<char>(i));
  return orvanex::api::Chash::t{s};
}
// The name "f" under that fixed hash, with the third field set to true.
inline orvanex::api::Cname::t cname_f() { return orvanex::api::Cname::t{"f", hash_0_31(), true}; }

// Encodes a list of values with `w`, as one top array.
template <class W, class T>
std::string encode_list(const W& w, const std::vector<T>& xs) {
  namespace Enc = orvanekit::braxel::Encode;
  // Adapts list_of to the two-argument writer shape that encode_to_string takes. w is captured by
  // reference and is only used during the call.
  auto list = [&](Enc::t& e, const std::vector<T>& v) { return Enc::list_of(w, e, v); };
  return Enc::encode_to_string(list, xs);
}

// Decodes a top array of values with `r`.
template <class R>
auto decode_list(const R& r, std::string s) {
  namespace Dec = orvanekit::braxel::Decode;
  // Reads the top value as an array and applies r to each element offset, passing along the same
  // decoder d.
  return Dec::decode_string([&](Dec::t& d, Dec::offset o) {
    Dec::cursor c = Dec::array(d, o);
    return Dec::to_list_of([&](Dec::offset io) { return r(d, io); }, c);
  }, std::move(s));
}

}  // namespace vocab_support
