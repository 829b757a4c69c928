// Ordinals in Cantor normal form: a natural number, or omega to the power of
// an ordinal, times a coefficient, plus a rest.  Plain trees (nothing checks
// that exponents decrease); printed in omega notation.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "api/base/util_braxel.hpp"
#include "kit/derive/companions.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::eval::Ordinal {

namespace Z = orvanex::api::Util_braxel::Z;
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

struct node;

// An ordinal: a shared immutable node.
class t {
 public:
  // A finite ordinal.
  static t int_(Z::t n);
  // omega^e · c + r
  static t cons(t e, Z::t c, t r);

  bool is_int() const noexcept;
  // The payload of Int (only when is_int()).
  const Z::t& int_value() const;
  // The parts of Cons (only when !is_int()).
  const t& exponent() const;
  const Z::t& coefficient() const;
  const t& rest() const;

  const node& get() const noexcept { return *p_; }

  // Iterative release of deep trees.
  std::shared_ptr<const node>& handle() noexcept { return p_; }

 private:
  explicit t(std::shared_ptr<const node> p) : p_(std::move(p)) {}
  std::shared_ptr<const node> p_;
};

struct Int {
  Z::t n;
};
struct Cons {
  t e;
  Z::t c;
  t r;
};
struct node {
  std::variant<Int, Cons> v;
  ~node();
};

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& v);
t of_braxel_impl(Decoder& d, Offset o);

bool equal(const t& a, const t& b);
// 7, ω, 3·ω^2 + 5, ω^(ω) + 2·ω
void pp(Formatter& f, const t& v);
std::string show(const t& v);

// Fills the codec cells and registers the type, once.
void init();

}  // namespace orvanex::api::eval::Ordinal

namespace orvanex::api::eval::Custom_value {

using Formatter = orvanekit::pp::Formatter;

// A value known only to its producer, carried with its own printer.
class t {
 public:
  template <class P, class Printer>
  static t make(P payload, Printer printer) {
    struct Impl final : Base {
      Impl(P p, Printer pr) : payload(std::move(p)), printer(std::move(pr)) {}
      void print(Formatter& f) const override { printer(f, payload); }
      P payload;
      Printer printer;
    };
    return t(std::make_shared<const Impl>(std::move(payload), std::move(printer)));
  }
  // Prints the payload with its own printer.
  void print(Formatter& f) const { impl_->print(f); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void print(Formatter& f) const = 0;
  };
  explicit t(std::shared_ptr<const Base> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Base> impl_;
};

void pp(Formatter& f, const t& v);
// Custom values never travel: both directions raise the structured error
// (kinds "SerializationError" and "DeserializationError").
[[noreturn]] orvanekit::braxel::Immediate::t to_braxel(orvanekit::braxel::Encode::t& e, const t& v);
[[noreturn]] t of_braxel(orvanekit::braxel::Decode::t& d, orvanekit::braxel::Types::offset o);

}  // namespace orvanex::api::eval::Custom_value
