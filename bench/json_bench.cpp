// JSON text writing (compact and pretty) and reading on a large document.
#include <benchmark/benchmark.h>

#include <string>

#include "kit/json/json.hpp"

namespace {

namespace json = orvanekit::json;

// An array of `n` small objects shaped like the program's output statements.
json::t statements(int n) {
  json::array a;
  a.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    json::t name = json::empty_assoc();
    std::string id = "x";
    id += std::to_string(i);
    name.add("id", json::string(std::move(id)));
    name.add("ctx", json::list_of(json::string("Load")));
    json::t constant = json::empty_assoc();
    constant.add("value", json::list_of(json::string("Float"), json::float_(i * 0.25)));
    constant.add("kind", json::null());
    json::t assign = json::empty_assoc();
    assign.add("targets", json::list_of(json::list_of(json::string("Name"), std::move(name))));
    assign.add("value", json::list_of(json::string("Constant"), std::move(constant)));
    assign.add("type_comment", json::null());
    a.push_back(json::list_of(json::string("Assign"), std::move(assign)));
  }
  return json::list(std::move(a));
}

const json::t& document() {
  static const json::t doc = statements(1000000);
  return doc;
}

class Null_sink final : public json::Sink {
 public:
  void write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    bytes += size;
  }
  std::size_t bytes = 0;
};

void BM_write_compact(benchmark::State& state) {
  const json::t& doc = document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    Null_sink sink;
    json::write_compact(sink, doc);
    bytes += sink.bytes;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_write_compact)->Unit(benchmark::kMillisecond);

void BM_write_pretty(benchmark::State& state) {
  const json::t& doc = document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    Null_sink sink;
    json::write_pretty(sink, doc);
    bytes += sink.bytes;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_write_pretty)->Unit(benchmark::kMillisecond);

void BM_pretty_string(benchmark::State& state) {
  const json::t& doc = document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string s = json::pretty_string(doc);
    bytes += s.size();
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_pretty_string)->Unit(benchmark::kMillisecond);

void BM_read(benchmark::State& state) {
  static const std::string text = json::compact_string(document());
  for (auto _ : state) {
    json::t v = json::from_string(text);
    benchmark::DoNotOptimize(&v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_read)->Unit(benchmark::kMillisecond);

// An artifact document: a few members, one of them a long Base64 text.
void BM_read_artifact(benchmark::State& state) {
  std::string data(64 << 20, 'A');
  for (std::size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>('a' + i % 26);
  std::string text = "{\"kind\":\"mir.fun_decomp\",\"data\":\"";
  text += data;
  text += "\",\"api_version\":\"v20\"}";
  for (auto _ : state) {
    json::t v = json::from_string(text);
    benchmark::DoNotOptimize(&v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_read_artifact)->Unit(benchmark::kMillisecond);

// Strings with escapes and multi-byte text: the byte classification path.
void BM_write_strings(benchmark::State& state) {
  json::array a;
  for (int i = 0; i < 200000; ++i) {
    std::string s = "line one\nline \"two\" \xc3\xa9\xe2\x82\xac tab\there ";
    s += std::to_string(i);
    a.push_back(json::string(std::move(s)));
  }
  json::t doc = json::list(std::move(a));
  std::size_t bytes = 0;
  for (auto _ : state) {
    Null_sink sink;
    json::write_compact(sink, doc);
    bytes += sink.bytes;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_write_strings)->Unit(benchmark::kMillisecond);

}  // namespace
