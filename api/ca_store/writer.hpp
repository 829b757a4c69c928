// The writing side of the content-addressed store: an interface that stores
// byte strings under keys, thin functions over its methods, and a writer that
// stores nothing.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/ca_store/common_cstore_.hpp"
#include "api/ca_store/key.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::ca_store::Writer {

// Computes the bytes to store; a writer may skip calling it (for example
// when it already holds the key).
using producer = std::function<std::string()>;
using item = std::pair<Key::t, producer>;

class t {
 public:
  virtual ~t() = default;
  // Stores one entry: the bytes that the producer gives.
  virtual void store1(const Key::t& key, const producer& p) = 0;
  // Stores every pair of the iteration, as store1 would.
  virtual void store(const iter<item>& items) = 0;
  // A short name, for printing.
  virtual std::string name() const = 0;
  // Completes the writes made so far, in the store's own sense.
  virtual void flush() = 0;
  virtual void add_stats(stats& s) const = 0;
};

inline void store(t& w, const iter<item>& items) { w.store(items); }
// Nothing at all for the empty list; otherwise one `store` call over the
// pairs in list order.
void store_l(t& w, const std::vector<item>& items);
inline void store1(t& w, const Key::t& key, const producer& p) { w.store1(key, p); }
inline void flush(t& w) { w.flush(); }

// "<cstore.writer %s>" with the writer's name.
void pp(orvanekit::pp::Formatter& f, const t& w);
std::string show(const t& w);

// Stores nothing and never calls a producer.
class dummy : public t {
 public:
  void store1(const Key::t&, const producer&) override {}
  void store(const iter<item>&) override {}
  std::string name() const override { return "dummy"; }
  void flush() override {}
  void add_stats(stats&) const override {}
};

}  // namespace orvanex::api::ca_store::Writer
