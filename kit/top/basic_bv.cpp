/*
 * Bit vectors that are the byte array itself. `create` zeroes n / 8 + 1 bytes, and `get` and `set`
 * check the index against the byte count. The list, union and fill helpers are built on `create`,
 * `set` and `iter`. The braxel codec writes the bytes as a blob and reads back a copy, and `init`
 * installs the codec into its cells once.
 */
#include "kit/top/basic_bv.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/common/exn.hpp"
#include "kit/derive/cells.hpp"

namespace orvanekit::Basic_bv {

namespace {

[[noreturn]] void index_out_of_bounds() { common::invalid_arg("index out of bounds"); }

inline void check_index(const t& v, std::int64_t i) {
  // The bound is by bytes, not by the n that was asked for. For example, create(10) gives 2 bytes,
  // so index 15 passes.
  if (i < 0 || i / 8 >= v.size()) index_out_of_bounds();
}

}  // namespace

std::string show(const t& v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "<bitvec len=%lld>", static_cast<long long>(length(v)));
  return buf;
}

void pp(pp::Formatter& f, const t& v) { f.string(show(v)); }

t create(std::int64_t n) {
  if (n < 0) common::invalid_arg("Bytes.create");
  t v = bytes::Bytes::create(n / 8 + 1);
  std::memset(v.data(), 0, static_cast<std::size_t>(v.size()));
  return v;
}

bool get(const t& v, std::int64_t i) {
  check_index(v, i);
  return (v.data()[i / 8] >> (i % 8)) & 1u;
}

void set(const t& v, std::int64_t i) {
  check_index(v, i);
  v.data()[i / 8] = static_cast<std::uint8_t>(v.data()[i / 8] | (1u << (i % 8)));
}

t of_list(const std::vector<std::int64_t>& l) {
  for (auto x : l) {
    if (x < 0) throw common::Assert_failure("src/core/basic_bv", 23, 2, 42);
  }
  std::int64_t n = 1;
  // n starts at 1, so an empty list still yields one byte. For {3, 8}, n is 8 and create gives 2
  // bytes, so bit 8 lands in byte 1.
  for (auto x : l) n = std::max(n, x);
  t v = create(n);
  for (auto x : l) set(v, x);
  return v;
}

t or_(const t& a, const t& b) {
  t v = create(std::max(length(a), length(b)));
  iter(a, [&](std::int64_t i) { set(v, i); });
  iter(b, [&](std::int64_t i) { set(v, i); });
  return v;
}

t all_ones(std::int64_t n) {
  t v = create(n);
  for (std::int64_t i = 0; i < n; ++i) set(v, i);
  return v;
}

std::vector<std::int64_t> to_list(const t& v) {
  std::vector<std::int64_t> out;
  iter(v, [&](std::int64_t i) { out.push_back(i); });
  // `iter` yields indices in increasing order, so reversing them puts the highest first.
  std::reverse(out.begin(), out.end());
  return out;
}

braxel::Encode::immediate blob_to_braxel(braxel::Encode::t&, const t& v) { return braxel::Immediate::blob(v); }

t blob_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o) {
  return bytes::Bytes::copy_of(braxel::Decode::blob_slice(d, o).view());
}

// The codec cells, placeholders until init() fills them.
derive::Codec_cells<t> codec_cell{&blob_to_braxel, &blob_of_braxel, {"src/core/basic_bv", 5, 28, 40}};

void init() {
  // The static flag turns every call after the first into a no-op.
  static bool done = false;
  if (done) return;
  done = true;
  derive::fill(codec_cell);
}

}  // namespace orvanekit::Basic_bv
