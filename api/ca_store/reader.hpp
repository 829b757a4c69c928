// The reading side of the content-addressed store: an interface that looks
// byte strings up by key, thin functions over its methods, and a reader that
// holds nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/ca_store/common_cstore_.hpp"
#include "api/ca_store/key.hpp"
#include "kit/common/exn.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::ca_store::Reader {

// What `find_l` gives: the keys found, with their bytes.
using found = std::vector<std::pair<Key::t, std::string>>;

class t {
 public:
  virtual ~t() = default;
  // A short name, for printing.
  virtual std::string name() const = 0;
  // A bit set with one bit per key, set when the store holds the key: bit i
  // is bit (i % 8) of byte (i / 8); at least (keys / 8) + 1 bytes.
  virtual std::string mem(const std::vector<Key::t>& keys) = 0;
  // Calls f once with an iteration over the keys the store holds.
  virtual void iter_keys(const std::function<void(const iter<Key::t>&)>& f) = 0;
  virtual std::optional<std::string> find_opt(const Key::t& key) = 0;
  // One entry per key, in the order of the keys.
  virtual std::vector<std::optional<std::string>> find_l_in_order(const std::vector<Key::t>& keys) = 0;
  // Several keys at once; the found ones, in no particular order.
  virtual found find_l(const std::vector<Key::t>& keys) = 0;
  virtual void add_stats(stats& s) const = 0;
};

// Whether bit i of a `mem` answer is set.
inline bool mem_bit(const std::string& bits, std::size_t i) {
  std::size_t byte = i / 8;
  return byte < bits.size() && ((static_cast<unsigned char>(bits[byte]) >> (i % 8)) & 1u) != 0;
}

inline std::string mem(t& r, const std::vector<Key::t>& keys) { return r.mem(keys); }
inline std::optional<std::string> find_opt(t& r, const Key::t& key) { return r.find_opt(key); }
inline found find_l(t& r, const std::vector<Key::t>& keys) { return r.find_l(keys); }
inline std::vector<std::optional<std::string>> find_l_in_order(t& r, const std::vector<Key::t>& keys) {
  return r.find_l_in_order(keys);
}

// Calls the reader's `iter_keys` with f and returns what f returned.
template <class F>
auto iter_keys(t& r, F&& f) {
  using R = std::invoke_result_t<F&, const iter<Key::t>&>;
  if constexpr (std::is_void_v<R>) {
    r.iter_keys([&f](const iter<Key::t>& it) { f(it); });
  } else {
    std::optional<R> out;
    r.iter_keys([&f, &out](const iter<Key::t>& it) { out.emplace(f(it)); });
    if (!out) orvanekit::common::fail("cstore reader " + r.name() + ": iter_keys did not call its function");
    return std::move(*out);
  }
}

// "<cstore.reader %s>" with the reader's name.
void pp(orvanekit::pp::Formatter& f, const t& r);
std::string show(const t& r);

// Holds nothing.
class dummy : public t {
 public:
  std::string name() const override { return "dummy"; }
  std::string mem(const std::vector<Key::t>& keys) override { return std::string(keys.size() / 8 + 1, '\0'); }
  void iter_keys(const std::function<void(const iter<Key::t>&)>& f) override {
    f([](const std::function<void(const Key::t&)>&) {});
  }
  std::optional<std::string> find_opt(const Key::t&) override { return std::nullopt; }
  std::vector<std::optional<std::string>> find_l_in_order(const std::vector<Key::t>& keys) override {
    return std::vector<std::optional<std::string>>(keys.size());
  }
  found find_l(const std::vector<Key::t>&) override { return {}; }
  void add_stats(stats&) const override {}
};

}  // namespace orvanex::api::ca_store::Reader
