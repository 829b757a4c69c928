// Braxel codecs of three container shapes: lazily computed values, maps keyed
// by strings and growable vectors.
//
// Each `to_braxel` takes the element writer and gives a writer (encoder,
// container -> immediate); each `of_braxel` takes the element reader and gives
// a reader (decoder, offset -> container).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/containers.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::Util_braxel {

namespace Encode = braxel::Encode;
namespace Decode = braxel::Decode;

// A value computed on first use and remembered; copies share the value.
template <class T>
class lazy {
 public:
  static lazy from_val(T v) {
    lazy l;
    l.st_->value.emplace(std::move(v));
    return l;
  }
  static lazy from_fun(std::function<T()> f) {
    lazy l;
    l.st_->fun = std::move(f);
    return l;
  }
  // The value, computed now when it has not been yet.
  const T& force() const {
    if (!st_->value) {
      st_->value.emplace(st_->fun());
      st_->fun = nullptr;
    }
    return *st_->value;
  }
  bool is_val() const noexcept { return st_->value.has_value(); }

 private:
  struct State {
    std::optional<T> value;
    std::function<T()> fun;
  };
  lazy() : st_(std::make_shared<State>()) {}
  std::shared_ptr<State> st_;
};

namespace Lazy {
// Forces the value and writes it with f: the form is the value's own.
template <class F>
auto to_braxel(F f) {
  return [f = std::move(f)](Encode::t& e, const auto& l) -> Encode::immediate { return f(e, l.force()); };
}
// Reads the value at once; the result is already computed.
template <class F>
auto of_braxel(F f) {
  using T = std::decay_t<std::invoke_result_t<F&, Decode::t&, Decode::offset>>;
  return [f = std::move(f)](Decode::t& d, Decode::offset o) { return lazy<T>::from_val(f(d, o)); };
}
}  // namespace Lazy

namespace Str_map {
// The common library's immutable string map.
template <class V>
using t = common::Str_map<V>;

// "\"key\"@ -> value", bindings separated by ",@ ", in key order.
template <class P>
auto pp(P pp_v) {
  return [pp_v = std::move(pp_v)](::orvanekit::pp::Formatter& f, const auto& m) {
    bool first = true;
    for (const auto& [k, v] : m) {
      if (!first) f.printf(",@ ");
      first = false;
      f.string("\"");
      f.string(k);
      f.string("\"");
      f.printf("@ -> ");
      pp_v(f, v);
    }
  };
}

// A dict of (string key, value) pairs in increasing key order.
template <class F>
auto to_braxel(F f) {
  return [f = std::move(f)](Encode::t& e, const auto& m) -> Encode::immediate {
    std::vector<Encode::pair> pairs;
    pairs.reserve(m.cardinal());
    for (const auto& [k, v] : m) {
      Encode::immediate key = braxel::Immediate::string(std::string(k));
      Encode::immediate val = f(e, v);
      pairs.emplace_back(std::move(key), std::move(val));
    }
    return Encode::dict_list(e, pairs);
  };
}

// A dict read pair by pair; a key that occurs again replaces the earlier value.
template <class F>
auto of_braxel(F f) {
  using V = std::decay_t<std::invoke_result_t<F&, Decode::t&, Decode::offset>>;
  return [f = std::move(f)](Decode::t& d, Decode::offset o) {
    typename t<V>::map_type m;
    Decode::cursor c = Decode::dict(d, o);
    while (c.num_items > 0) {
      auto [ko, vo] = Decode::Dict_cursor::current(c);
      std::string key = Decode::string(d, ko);
      V v = f(d, vo);
      Decode::Dict_cursor::consume(c);
      m.insert_or_assign(std::move(key), std::move(v));
    }
    return t<V>(std::move(m));
  };
}
}  // namespace Str_map

namespace Vec {
// An array of the items in index order.
template <class F>
auto vec_to_braxel(F f) {
  return [f = std::move(f)](Encode::t& e, const auto& v) -> Encode::immediate {
    return Encode::list_of(f, e, v);
  };
}
// An array read with the typed array reader, each item with f.
template <class F>
auto vec_of_braxel(F f) {
  return [f = std::move(f)](Decode::t& d, Decode::offset o) { return Decode::list_of(f, d, o); };
}
}  // namespace Vec

}  // namespace orvanekit::Util_braxel
