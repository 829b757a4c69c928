// Generated companions on large inputs: the generic record and variant
// readers and writers, and the shared content-name codec.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/base/builtin_data.hpp"
#include "api/base/chash.hpp"
#include "api/base/cname.hpp"
#include "api/base/util_braxel.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/typereg/typereg.hpp"

namespace {

namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace B = orvanex::api::Builtin_data;
namespace Cname = orvanex::api::Cname;
namespace H = orvanex::api::Chash;
namespace Q = orvanex::api::Util_braxel::Q;

// Registers the type registry first, then the modules the encoders and decoders use; every
// benchmark calls it before building its inputs.
void init() {
  orvanekit::typereg::init();
  orvanex::api::Util_braxel::init();
  H::init_module();
  Cname::init();
  B::init();
}

template <class W, class T>
std::string encode_list(W w, const std::vector<T>& xs) {
  // Adapts a per-element writer into a whole-list encoder for encode_to_string.
  return Enc::encode_to_string([&](Enc::t& e, const std::vector<T>& v) { return Enc::list_of(w, e, v); }, xs);
}

template <class R>
std::size_t decode_list(R r, const std::string& s) {
  // Returns only the element count, so the decoded values are built and dropped inside the timed
  // loop.
  return Dec::decode_string([&](Dec::t& d, Dec::offset o) { return Dec::list_of(r, d, o).size(); }, s);
}

std::vector<B::kind> kinds(std::size_t n) {
  std::vector<B::kind> ks;
  // Only 1,000 distinct names repeat across the list, e.g. element 1000 equals element 0.
  for (std::size_t i = 0; i < n; ++i) ks.push_back(B::Special{"name" + std::to_string(i % 1000)});
  return ks;
}

// 100,000 distinct-ish names over 1,000 hashes: the sharing caches at work.
std::vector<Cname::t> names(std::size_t n) {
  // Entries repeat every 5,000 (name from i mod 5000, hash from i mod 1000, flag from parity), so
  // 100,000 names hold 5,000 distinct values.
  std::vector<H::t> hs;
  for (int i = 0; i < 1000; ++i) hs.push_back(H::make(H::string, std::to_string(i)));
  std::vector<Cname::t> cs;
  for (std::size_t i = 0; i < n; ++i) {
    std::string name = "f";  // appended to, not inserted before: g++ 12 -O3 takes that insert for an overlapping copy
    name += std::to_string(i % 5000);
    cs.push_back(Cname::t{std::move(name), hs[i % 1000], i % 2 == 0});
  }
  return cs;
}

void BM_variant_write(benchmark::State& st) {
  init();
  auto ks = kinds(100000);
  for (auto _ : st) benchmark::DoNotOptimize(encode_list(B::kind_to_braxel, ks));
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_variant_write);

void BM_variant_read(benchmark::State& st) {
  init();
  // The encoded text is made once before timing; only decoding runs in the loop.
  std::string s = encode_list(B::kind_to_braxel, kinds(100000));
  for (auto _ : st) benchmark::DoNotOptimize(decode_list(B::kind_of_braxel, s));
  st.SetItemsProcessed(st.iterations() * 100000);
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(s.size()));
}
BENCHMARK(BM_variant_read);

void BM_record_read_rationals(benchmark::State& st) {
  init();
  std::vector<Q::t> qs;
  // Numerators run from -50,000 to 49,999 and denominators cycle from 1 to 97.
  for (int i = 0; i < 100000; ++i) qs.push_back(Q::make(i - 50000, i % 97 + 1));
  std::string s = encode_list(Q::to_braxel, qs);
  for (auto _ : st) benchmark::DoNotOptimize(decode_list(Q::of_braxel, s));
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_record_read_rationals);

void BM_shared_names_write(benchmark::State& st) {
  init();
  auto cs = names(100000);
  for (auto _ : st) benchmark::DoNotOptimize(encode_list(Cname::to_braxel, cs));
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_shared_names_write);

void BM_shared_names_read(benchmark::State& st) {
  init();
  std::string s = encode_list(Cname::to_braxel, names(100000));
  for (auto _ : st) benchmark::DoNotOptimize(decode_list(Cname::of_braxel, s));
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_shared_names_read);

}  // namespace
