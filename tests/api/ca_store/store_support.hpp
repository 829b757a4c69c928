// Helpers of the store library's tests: byte texts, captured failures, and a
// small in-memory store implementing both store interfaces.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/ca_store/ca_store.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/error/error.hpp"
#include "tests/api/base/core_support.hpp"

namespace store_support {

namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace CS = orvanex::api::ca_store;

// Byte texts and captured failures, as the core vocabulary's tests have them.
using core_support::bytes;
using core_support::codec_error;
using core_support::hex;
using core_support::structured_error;

// The message of the Invalid_argument raised by f.
template <class F>
std::string invalid_argument(F&& f) {
  return orvanex_test::failure_text<orvanekit::common::Invalid_argument>(std::forward<F>(f));
}

// A store in memory that counts the calls made to it.
class Mem_store : public CS::Writer::t, public CS::Reader::t {
 public:
  int store1_calls = 0;
  int store_calls = 0;
  int find_l_in_order_calls = 0;
  std::vector<std::string> stored_order;  // keys, in the order they were stored
  // When set, find_l_in_order answers with one entry fewer (a broken reader).
  bool drop_last = false;

  void put(const std::string& key, std::string bytes) { data_[key] = std::move(bytes); }
  std::size_t size() const { return data_.size(); }

  void store1(const CS::Key::t& key, const CS::Writer::producer& p) override {
    ++store1_calls;
    stored_order.push_back(key);
    data_[key] = p();
  }
  void store(const CS::iter<CS::Writer::item>& items) override {
    ++store_calls;
    items([this](const CS::Writer::item& x) {
      stored_order.push_back(x.first);
      data_[x.first] = x.second();
    });
  }
  std::string name() const override { return "mem"; }
  void flush() override {}
  void add_stats(CS::stats& s) const override { s.add("mem.entries", static_cast<std::int64_t>(data_.size())); }

  std::string mem(const std::vector<CS::Key::t>& keys) override {
    std::string bits(keys.size() / 8 + 1, '\0');
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (data_.count(keys[i])) bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    return bits;
  }
  void iter_keys(const std::function<void(const CS::iter<CS::Key::t>&)>& f) override {
    f([this](const std::function<void(const CS::Key::t&)>& yield) {
      for (const auto& [k, v] : data_) yield(CS::Key::t(k));
    });
  }
  std::optional<std::string> find_opt(const CS::Key::t& key) override {
    auto it = data_.find(key);
    if (it == data_.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::optional<std::string>> find_l_in_order(const std::vector<CS::Key::t>& keys) override {
    ++find_l_in_order_calls;
    std::vector<std::optional<std::string>> out;
    for (const auto& k : keys) out.push_back(find_opt(k));
    if (drop_last && !out.empty()) out.pop_back();
    return out;
  }
  CS::Reader::found find_l(const std::vector<CS::Key::t>& keys) override {
    CS::Reader::found out;
    for (const auto& k : keys)
      if (auto v = find_opt(k)) out.emplace_back(k, *v);
    return out;
  }

 private:
  std::map<std::string, std::string> data_;
};

}  // namespace store_support
