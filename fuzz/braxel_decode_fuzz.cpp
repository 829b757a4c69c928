// Fuzz target: decode any value tree from the given bytes.
//
// Whatever the bytes, decoding must end in a value or in one of the program's
// own exceptions: never a crash, an out-of-bounds read, a leak or a hang.  A
// cursor's inline step over an item is checked against the general way at
// every offset of a short input.
// Built with libFuzzer under clang (-fsanitize=fuzzer); built with
// -DORVANEX_FUZZ_REPLAY it is a plain executable that replays the files named
// on its command line (for g++ and for debugging a crash).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "kit/braxel/decode.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "tests/support/support.hpp"

namespace {

namespace D = orvanekit::braxel::Decode;

// Visits every value reachable from o, printing each.
std::size_t walk(D::t& d, D::offset o) {
  orvanekit::common::Depth_guard guard;
  D::value v = D::read(d, o);
  std::size_t n = D::show(v).size();
  auto items = [&](D::cursor c) {
    while (c.num_items > 0) {
      n += walk(d, c.off);
      D::Array_cursor::consume(c);
    }
  };
  if (auto* a = std::get_if<D::Array>(&v)) items(a->c);
  if (auto* a = std::get_if<D::CstorN>(&v)) items(a->c);
  if (auto* t = std::get_if<D::Tag>(&v)) n += walk(d, t->off);
  if (auto* m = std::get_if<D::Dict>(&v)) {
    D::cursor c = m->c;
    while (c.num_items > 0) {
      auto [k, val] = D::Dict_cursor::current(c);
      n += walk(d, k) + walk(d, val);
      D::Dict_cursor::consume(c);
    }
  }
  return n;
}

// The same through the decode cache, as the API's readers use it.
std::int64_t cached_count(D::t& d, D::offset o) {
  static const auto key = D::create_cache_key<std::int64_t>();
  return D::cached_read(d, key, o, [](D::t& dd, D::offset oo) -> std::int64_t {
    switch (D::get_value_kind(dd, oo)) {
      case D::value_kind::Array: {
        D::cursor c = D::array(dd, oo);
        std::int64_t n = 1;
        while (c.num_items > 0) {
          n += cached_count(dd, c.off);
          D::consume(c);
        }
        return n;
      }
      case D::value_kind::Cstor: {
        D::cursor c = D::cstor(dd, oo).second;
        auto parts = D::Array_cursor::to_list_of([&](D::offset x) { return cached_count(dd, x); }, c);
        std::int64_t n = 1;
        for (auto p : parts) n += p;
        return n;
      }
      case D::value_kind::Ref:
        return static_cast<std::int64_t>(D::ref_(dd, oo));
      default:
        return static_cast<std::int64_t>(D::show(D::read(dd, oo)).size());
    }
  });
}

void one_input(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  D::Options opts;
  opts.work_base = 1 << 12;  // keeps each run short; still linear in the input
  opts.work_per_byte = 16;
  try {
    D::t d = D::of_string(bytes, opts);
    D::offset top = D::deref_rec(d, D::get_entrypoint(d));
    walk(d, top);
  } catch (const orvanekit::common::Exn&) {
  }
  // A cursor's step over an item at every offset of a short input, inline
  // where it can be, against the general way (one unit charged, then the
  // item's length as `skip_` finds it), each in a decoder of its own.
  {
    using orvanekit::common::Exn;
    using orvanex_test::failure_text;
    D::t fast = D::of_string(bytes, opts);
    D::t slow = D::of_string(bytes, opts);
    for (D::offset o = 0; o < fast.len() && o < 64; ++o) {
      D::cursor c{&fast, 2, o};
      D::offset end = o;
      const std::string ef = failure_text<Exn>([&] { D::Array_cursor::consume(c); }, "");
      const std::string es = failure_text<Exn>([&] {
        slow.charge();
        end = o + D::skip_(slow, o);
      }, "");
      const bool same = ef == es && fast.work_left() == slow.work_left() &&
                        (!ef.empty() || (c.off == end && c.num_items == 1));
      if (!same) {
        std::fprintf(stderr, "a cursor's step differs from the general way at offset %lld: %s / %s\n",
                     static_cast<long long>(o), ef.c_str(), es.c_str());
        std::abort();
      }
    }
  }
  try {
    D::t d = D::of_string(bytes, opts);
    cached_count(d, D::get_entrypoint(d));
    // Typed readers at every offset of a short input.
    for (D::offset o = 0; o < d.len() && o < 64; ++o) {
      try {
        switch (o % 6) {
          case 0:
            D::int64(d, o);
            break;
          case 1:
            D::float_(d, o);
            break;
          case 2:
            D::string(d, o);
            break;
          case 3:
            D::list_of(D::int64, d, o);
            break;
          case 4: {
            D::cursor c = D::dict(d, o);
            D::Dict_cursor::to_list(c);
            break;
          }
          default:
            D::skip_(d, o);
            break;
        }
      } catch (const orvanekit::common::Exn&) {
      }
    }
  } catch (const orvanekit::common::Exn&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  one_input(data, size);
  return 0;
}

#ifdef ORVANEX_FUZZ_REPLAY
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::FILE* f = std::fopen(argv[i], "rb");
    if (!f) {
      std::perror(argv[i]);
      return 1;
    }
    std::string buf;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) buf.append(chunk, n);
    std::fclose(f);
    one_input(reinterpret_cast<const std::uint8_t*>(buf.data()), buf.size());
  }
  return 0;
}
#endif
