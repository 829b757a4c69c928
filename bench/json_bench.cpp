// JSON text writing (compact and pretty) and reading on a large document.
#include <benchmark/benchmark.h>

#include <string>

#include "kit/json/event_tape.hpp"
#include "kit/json/json.hpp"

namespace {

namespace json = orvanekit::json;

// An array of `n` small objects shaped like the program's output statements.
json::t statements(int n) {
  // Each statement is ["Assign", {targets: [["Name", {id, ctx}]], value: ["Constant", {value:
  // ["Float", i * 0.25], kind: null}], type_comment: null}], with id "x" followed by i.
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
  // Built once on first use, at a million statements, and shared by every benchmark in this file.
  static const json::t doc = statements(1000000);
  return doc;
}

// Discards output and only counts it, so the writers measure formatting rather than I/O.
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
    // A fresh sink each iteration, so its count covers one document and is summed into bytes.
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

// Feeds the events of `v` to `w`; returns their number.
template <class W>
std::int64_t feed(W& w, const json::t& v) {
  switch (v.tag()) {
    case json::Tag::Null: w.null(); return 1;
    case json::Tag::Bool: w.bool_(v.get_bool()); return 1;
    case json::Tag::Int: w.int_(v.get_int()); return 1;
    case json::Tag::Intlit: w.intlit(v.get_intlit()); return 1;
    case json::Tag::Float: w.float_(v.get_float()); return 1;
    case json::Tag::String: w.string(v.get_string()); return 1;
    case json::Tag::List: {
      // A container counts its begin and end events plus its children; in an assoc each key adds
      // one, so {"a": 1} gives 2 + 1 + 1 = 4.
      std::int64_t n = 2;
      w.begin_list(v.get_list().size());
      for (const json::t& e : v.get_list()) n += feed(w, e);
      w.end_list();
      return n;
    }
    case json::Tag::Assoc: {
      std::int64_t n = 2;
      w.begin_assoc(v.get_assoc().size());
      for (const json::field& m : v.get_assoc()) {
        w.key(m.key);
        n += 1 + feed(w, m.value);
      }
      w.end_assoc();
      return n;
    }
  }
  // Reached only if the tag matches none of the cases above.
  return 0;
}

// The command's path: the statements recorded on an event tape, then written
// from it.  Items are events: the writer's cost per event.
void BM_tape_replay_compact(benchmark::State& state) {
  // The tape is recorded once outside the loop; each iteration replays it into a new Writer, and
  // finish is called before the sink's count is read.
  json::Event_tape tape;
  const std::int64_t events = feed(tape, document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    Null_sink sink;
    json::Writer w(sink);
    tape.replay(w);
    w.finish();
    bytes += sink.bytes;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_tape_replay_compact)->Unit(benchmark::kMillisecond);

void BM_tape_record(benchmark::State& state) {
  std::int64_t events = 0;
  for (auto _ : state) {
    // A new tape each iteration, so the recording cost includes the tape's growth from empty.
    json::Event_tape tape;
    events += feed(tape, document());
    benchmark::DoNotOptimize(tape.bytes());
  }
  state.SetItemsProcessed(events);
}
BENCHMARK(BM_tape_record)->Unit(benchmark::kMillisecond);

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
  // The compact text is made once, on the first run, outside the timing.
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
  // Every seventh byte becomes a lowercase letter chosen by position (0 gives a, 7 gives h, 14
  // gives o), so the text needs no escapes and is read as one long plain string.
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
    // Each string needs escapes for the newline, quotes and tab, and carries a two-byte and a
    // three-byte UTF-8 sequence.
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
