// Base64 throughput on a large artifact-sized text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "api/base/base64.hpp"

namespace {

namespace B = orvanex::api::Base64;

// Seeded with 42, so each size gets the same bytes on every run; each 64-bit draw is cut to its
// low byte by the char cast.
std::string random_bytes(std::size_t n) {
  std::mt19937_64 rng(42);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

void BM_Base64Decode(benchmark::State& state) {
  const std::string text = B::encode(random_bytes(static_cast<std::size_t>(state.range(0))));
  // Sized once from decoded_length_bound, so decode_into writes into reused memory and the loop
  // times decoding without allocation, unlike the string variant below.
  std::vector<unsigned char> out(B::decoded_length_bound(text.size()));
  for (auto _ : state) {
    std::size_t n = B::decode_into(text, out.data());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  // Bytes are counted on the Base64 text, not the decoded output: 1 MiB of input becomes about
  // 1.33 MiB of text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Runs at 1 KiB, 1 MiB and 64 MiB of raw input.
BENCHMARK(BM_Base64Decode)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20);

void BM_Base64DecodeString(benchmark::State& state) {
  const std::string text = B::encode(random_bytes(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    std::string bytes = B::decode(text);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64DecodeString)->Arg(64 << 20);

void BM_Base64Encode(benchmark::State& state) {
  const std::string bytes = random_bytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text = B::encode(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Encode)->Arg(64 << 20);

}  // namespace
