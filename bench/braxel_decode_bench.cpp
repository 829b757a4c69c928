// Braxel decoding throughput over large generated buffers.
//
// The buffers are built here with the varint writers alone (children first,
// parents holding pointers), so the benchmark depends on the decoder only.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/bytes/byte_buf.hpp"
#include "kit/leb128/leb128.hpp"

namespace {

namespace D = orvanekit::braxel::Decode;
namespace Buf = orvanekit::bytes::Byte_buf;
using orvanekit::braxel::Header_kind;
namespace Header = orvanekit::braxel::Header;

// Writes braxel values into one growing buffer; every pointer refers back to an earlier position,
// so children must be written before the values that point to them.
class Writer {
 public:
  std::int64_t pos() const { return b_.len; }
  void header(Header_kind k, std::uint64_t n) {
    // Counts under 15 fit in the header byte itself; larger ones put 15 there and follow with n -
    // 15 as LEB128, e.g. n = 20 gives marker 15 then 5.
    if (n < 15) {
      Buf::add_char(b_, static_cast<char>(Header::make(k, static_cast<std::uint8_t>(n))));
    } else {
      Buf::add_char(b_, static_cast<char>(Header::make(k, 15)));
      orvanekit::leb128::Encode::u64(b_, n - 15);
    }
  }
  // Negatives go as Neg_int with -1 - v, so -1 becomes 0 and -100 becomes 99; this form cannot
  // overflow even for the smallest int64.
  void int_(std::int64_t v) {
    if (v >= 0)
      header(Header_kind::Int, static_cast<std::uint64_t>(v));
    else
      header(Header_kind::Neg_int, static_cast<std::uint64_t>(-1 - v));
  }
  void string(const std::string& s) {
    header(Header_kind::String, s.size());
    Buf::append_string(b_, s);
  }
  // The IEEE bits are written low byte first by shifting, so the layout is the same on any host
  // byte order.
  void float_(double f) {
    Buf::add_char(b_, static_cast<char>(Header::Float64));
    std::uint64_t bits;
    std::memcpy(&bits, &f, 8);
    for (int i = 0; i < 8; ++i) Buf::add_char(b_, static_cast<char>(bits >> (8 * i)));
  }
  void byte(std::uint8_t c) { Buf::add_char(b_, static_cast<char>(c)); }
  // Stores the backward distance minus one: a target at 10 and a pointer written at 14 store 3.
  void pointer(std::int64_t target) { header(Header_kind::Pointer, static_cast<std::uint64_t>(pos() - target - 1)); }
  // Ends the buffer with a top value at `top` (a pointer first when it is far).
  std::string finish(std::int64_t top) {
    // The last byte holds the distance back to the top value minus one and must fit in a byte;
    // beyond 250 a pointer to the top is written and the trailer then refers to that pointer,
    // which sits just before it.
    std::int64_t d = pos() - top - 1;
    if (d > 250) {
      std::int64_t p = pos();
      pointer(top);
      d = pos() - p - 1;
    }
    byte(static_cast<std::uint8_t>(d));
    return Buf::contents(b_);
  }

 private:
  Buf::t b_ = Buf::create(1 << 20);
};

// N records, each the array [int; string; float; bool; cstor0; pointer to a
// small array of ints], then the top array of pointers to the records.
std::string mixed_buffer(int records) {
  // Fixed seed 7 makes the buffer identical on every run for a given record count.
  std::mt19937_64 rng(7);
  Writer w;
  std::vector<std::int64_t> offs;
  offs.reserve(static_cast<std::size_t>(records));
  const std::string words[] = {"x", "alpha", "some_longer_identifier", "région", "k"};
  for (int i = 0; i < records; ++i) {
    // The small int array goes first so the record's last field can point back to it.
    std::int64_t inner = w.pos();
    int m = 1 + static_cast<int>(rng() % 4);
    w.header(Header_kind::Array, static_cast<std::uint64_t>(m));
    for (int j = 0; j < m; ++j) w.int_(static_cast<std::int64_t>(rng() % 300) - 100);
    std::int64_t rec = w.pos();
    // Six elements in the order read_record expects; it reads them by position, so both must
    // change together.
    w.header(Header_kind::Array, 6);
    w.int_(static_cast<std::int64_t>(rng() % 100000));
    w.string(words[rng() % 5]);
    w.float_(static_cast<double>(rng() % 1000) / 8.0);
    w.byte((rng() & 1) ? Header::True : Header::False);
    w.header(Header_kind::Cstor0, rng() % 20);
    w.pointer(inner);
    offs.push_back(rec);
  }
  std::int64_t top = w.pos();
  // The top array comes last and points back to every record in creation order.
  w.header(Header_kind::Array, offs.size());
  for (std::int64_t o : offs) w.pointer(o);
  return w.finish(top);
}

std::string small_ints_buffer(int n) {
  Writer w;
  std::int64_t top = w.pos();
  w.header(Header_kind::Array, static_cast<std::uint64_t>(n));
  // Values cycle through -7 to 21, so most fit in the header byte while 15 to 21 take one extra
  // varint byte.
  for (int i = 0; i < n; ++i) w.int_(i % 29 - 7);
  return w.finish(top);
}

// Mirrors one record of mixed_buffer, field for field.
struct Record {
  std::int64_t id;
  D::slice name;
  double weight;
  bool flag;
  D::cstor_index kind;
  std::vector<std::int64_t> values;
};

// Each consume moves the cursor past the element just read, so the reads must follow the writer's
// order exactly.
Record read_record(D::t& d, D::offset o) {
  D::cursor c = D::array(d, o);
  Record r;
  r.id = D::int64(d, c.off);
  D::consume(c);
  r.name = D::string_slice(d, c.off);
  D::consume(c);
  r.weight = D::float_(d, c.off);
  D::consume(c);
  r.flag = D::bool_(d, c.off);
  D::consume(c);
  r.kind = D::cstor(d, c.off).first;
  D::consume(c);
  r.values = D::list_of(D::int64, d, c.off);
  D::consume(c);
  return r;
}

void BM_DecodeMixedRecords(benchmark::State& state) {
  const std::string bytes = mixed_buffer(static_cast<int>(state.range(0)));
  auto slice = orvanekit::bytes::Byte_slice::of_string(bytes);
  for (auto _ : state) {
    D::t d = D::of_slice(slice);
    // The entrypoint may be the pointer that finish wrote for a far top value, so it is
    // dereferenced before the array is read.
    D::offset top = D::deref_rec(d, D::get_entrypoint(d));
    auto recs = D::list_of(read_record, d, top);
    benchmark::DoNotOptimize(recs.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  // The MB counter reports the buffer size for comparing runs.
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeMixedRecords)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DecodeSmallInts(benchmark::State& state) {
  const std::string bytes = small_ints_buffer(static_cast<int>(state.range(0)));
  auto slice = orvanekit::bytes::Byte_slice::of_string(bytes);
  for (auto _ : state) {
    D::t d = D::of_slice(slice);
    auto v = D::list_of(D::int64, d, D::deref_rec(d, D::get_entrypoint(d)));
    benchmark::DoNotOptimize(v.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeSmallInts)->Arg(1 << 24)->Unit(benchmark::kMillisecond);

void BM_DecodeGenericValues(benchmark::State& state) {
  const std::string bytes = small_ints_buffer(static_cast<int>(state.range(0)));
  auto slice = orvanekit::bytes::Byte_slice::of_string(bytes);
  for (auto _ : state) {
    D::t d = D::of_slice(slice);
    D::cursor c = D::array(d, D::deref_rec(d, D::get_entrypoint(d)));
    std::int64_t sum = 0;
    // Goes through the generic value variant for each element, the cost measured against
    // BM_DecodeSmallInts on the same buffer.
    D::Array_cursor::to_iter(c, [&](const D::value& v) { sum += std::get<D::Int>(v).v; });
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeGenericValues)->Arg(1 << 24)->Unit(benchmark::kMillisecond);

}  // namespace
