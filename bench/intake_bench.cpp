// The intake on a large document: parsing the JSON or YAML text, reading the
// three members, Base64 decoding and reading a large "show" payload.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "api/base/base64.hpp"
#include "codegen/lib/art_utils.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/json/json.hpp"

namespace {

namespace AU = orvanex::codegen::Art_utils;
namespace B = orvanex::api::Base64;

// The Base64 text of a braxel buffer holding one string of n bytes.
std::string show_data(std::size_t n) {
  std::string bytes;
  bytes.push_back(static_cast<char>(0x4F));  // string, length in a varint
  std::size_t rest = n - 15;
  while (rest >= 0x80) {
    bytes.push_back(static_cast<char>(0x80 | (rest & 0x7F)));
    rest >>= 7;
  }
  bytes.push_back(static_cast<char>(rest));
  std::mt19937 rng(1);
  for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>('a' + rng() % 26));
  // The top value: a pointer back to the string at offset 0, then the trailer.
  const std::size_t ptr = bytes.size();
  bytes.push_back(static_cast<char>(0xFF));
  rest = ptr - 1 - 15;
  while (rest >= 0x80) {
    bytes.push_back(static_cast<char>(0x80 | (rest & 0x7F)));
    rest >>= 7;
  }
  bytes.push_back(static_cast<char>(rest));
  bytes.push_back(static_cast<char>(bytes.size() - ptr - 1));
  return B::encode(bytes);
}

void BM_IntakeJson(benchmark::State& state) {
  const std::string text = "{\"kind\": \"show\", \"api_version\": \"1\", \"data\": \"" +
                           show_data(static_cast<std::size_t>(state.range(0))) + "\"}";
  for (auto _ : state) {
    orvanekit::json::t doc = orvanekit::json::from_string(text);
    AU::art_data a = AU::json_to_art_data(doc);
    auto art = AU::art_data_to_art(a.data, a.kind);
    benchmark::DoNotOptimize(art);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IntakeJson)->Arg(48 << 20)->Unit(benchmark::kMillisecond);

void BM_IntakeYaml(benchmark::State& state) {
  const std::string text =
      "kind: show\napi_version: '1'\ndata: " + show_data(static_cast<std::size_t>(state.range(0))) + "\n";
  for (auto _ : state) {
    orvanekit::json::t doc = orvanex::codegen::Yaml_reader::of_string(text);
    AU::art_data a = AU::yaml_to_art(doc);
    auto art = AU::art_data_to_art(a.data, a.kind);
    benchmark::DoNotOptimize(art);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IntakeYaml)->Arg(48 << 20)->Unit(benchmark::kMillisecond);

// The decoding step alone, on art data already read.
void BM_IntakeDecodeOnly(benchmark::State& state) {
  const std::string data = show_data(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto art = AU::art_data_to_art(data, "show");
    benchmark::DoNotOptimize(art);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_IntakeDecodeOnly)->Arg(48 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
