// Building blocks of the hand-written companions of proofs, reports, tasks
// and results: the record, constructor, list and option layouts of the
// printers, and the cursor, list, option and pair steps of the braxel
// readers and writers, with the codec's own failure texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/read.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::proof::support {

namespace D = orvanekit::braxel::Decode;
namespace E = orvanekit::braxel::Encode;
namespace Imm = orvanekit::braxel::Immediate;
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;
using Info = orvanekit::derive::Info;

template <class R>
using read_t = std::remove_cvref_t<std::invoke_result_t<const R&, Decoder&, Offset>>;
template <class F, class A>
using map_t = std::remove_cvref_t<std::invoke_result_t<const F&, const A&>>;

// ---- Printing ----

// The fields of a record or of an inline record: "@[label =@ " value "@]",
// separated by ";@ ".
class Fields {
 public:
  explicit Fields(Formatter& f) : f_(f) {}
  template <class P>
  Fields& operator()(const char* label, P&& print_value) {
    if (!first_) f_.printf(";@ ");
    first_ = false;
    f_.printf("@[%s =@ ", label);
    print_value();
    f_.printf("@]");
    return *this;
  }

 private:
  Formatter& f_;
  bool first_ = true;
};

// "@[<2>{ " fields "@ }@]".
template <class B>
void pp_record(Formatter& f, B&& body) {
  f.printf("@[<2>{ ");
  Fields fs(f);
  body(fs);
  f.printf("@ }@]");
}

// "@[<2>Name {@," fields "@]}".
template <class B>
void pp_inline(Formatter& f, const char* name, B&& body) {
  f.printf("@[<2>%s {@,", name);
  Fields fs(f);
  body(fs);
  f.printf("@]}");
}

// "(@[<2>Name@ " argument "@])".
template <class P>
void pp_cstor1(Formatter& f, const char* name, P&& arg) {
  f.printf("(@[<2>%s@ ", name);
  arg();
  f.printf("@])");
}

// "(@[<2>Name (@," arguments separated by ",@ " "@,))@]".
template <class... P>
void pp_cstorn(Formatter& f, const char* name, P&&... args) {
  f.printf("(@[<2>%s (@,", name);
  bool first = true;
  auto one = [&](auto&& a) {
    if (!first) f.printf(",@ ");
    first = false;
    a();
  };
  (one(args), ...);
  f.printf("@,))@]");
}

// "@[<2>[" items separated by ";@ " "@,]@]".
template <class V, class P>
void pp_list(Formatter& f, const V& items, const P& pp_item) {
  f.printf("@[<2>[");
  bool first = true;
  for (const auto& x : items) {
    if (!first) f.printf(";@ ");
    first = false;
    pp_item(f, x);
  }
  f.printf("@,]@]");
}

// "None" or "(Some " value ")".
template <class A, class P>
void pp_option(Formatter& f, const std::optional<A>& o, const P& pp_item) {
  if (!o) {
    f.string("None");
    return;
  }
  f.string("(Some ");
  pp_item(f, *o);
  f.string(")");
}

// "(@[" a ",@ " b "@])".
template <class A, class B, class PA, class PB>
void pp_pair(Formatter& f, const std::pair<A, B>& p, const PA& pa, const PB& pb) {
  f.printf("(@[");
  pa(f, p.first);
  f.printf(",@ ");
  pb(f, p.second);
  f.printf("@])");
}

inline void pp_string(Formatter& f, const std::string& s) { f.printf("%S", s); }
inline void pp_int(Formatter& f, const std::int64_t& n) { f.printf("%d", n); }

// The text of a printer in a fresh formatter (margin 78, maximum indentation 68).
template <class P>
std::string render(const P& print) {
  Formatter f;
  print(f);
  return f.take_contents();
}

// ---- Reading ----

[[noreturn]] inline void fail_type(const Info& info, const D::value& got) {
  orvanekit::derive::read_detail::fail_type(info, got);
}
[[noreturn]] inline void fail_pair() { orvanekit::derive::read_detail::fail_pair(); }
[[noreturn]] inline void fail_option() { orvanekit::derive::read_detail::fail_option(); }

// Reads the current item of a record or of a constructor's arguments with r,
// then moves past it; "Braxel: cursor: no more elements" when none is left.
template <class R>
auto next(Decoder& d, D::cursor& c, const R& r) {
  if (c.num_items <= 0) orvanekit::derive::read_detail::no_more_elements();
  auto v = r(d, c.off);
  D::consume(c);
  return v;
}

template <class R>
std::vector<read_t<R>> read_list(const R& r, Decoder& d, Offset o) {
  D::cursor c = D::array(d, o);
  return D::to_list_of([&](Offset io) { return r(d, io); }, c);
}

// Null, or an array of exactly one item.
template <class R>
std::optional<read_t<R>> read_option(const R& r, Decoder& d, Offset o) {
  D::value v = D::read(d, o);
  if (std::holds_alternative<D::Null>(v)) return std::nullopt;
  if (const auto* a = std::get_if<D::Array>(&v); a && a->c.num_items == 1) return r(d, a->c.off);
  fail_option();
}

// An array of exactly two items.
template <class RA, class RB>
std::pair<read_t<RA>, read_t<RB>> read_pair(const RA& ra, const RB& rb, Decoder& d, Offset o) {
  D::cursor c = D::array(d, o);
  if (c.num_items != 2) fail_pair();
  auto a = ra(d, c.off);
  D::consume(c);
  auto b = rb(d, c.off);
  D::consume(c);
  return {std::move(a), std::move(b)};
}

inline std::int64_t read_int(Decoder& d, Offset o) { return D::int64(d, o); }
inline std::string read_string(Decoder& d, Offset o) { return D::string(d, o); }

// ---- Writing ----

template <class W, class V>
Immediate write_list(const W& w, Encoder& e, const V& items) {
  std::vector<Immediate> imms;
  imms.reserve(items.size());
  for (const auto& x : items) imms.push_back(w(e, x));
  return E::list(e, std::span<const Immediate>(imms));
}

template <class W, class A>
Immediate write_option(const W& w, Encoder& e, const std::optional<A>& o) {
  if (!o) return Imm::null;
  std::array<Immediate, 1> one{w(e, *o)};
  return E::list(e, std::span<const Immediate>(one));
}

// The second component is encoded first.
template <class WA, class WB, class A, class B>
Immediate write_pair(const WA& wa, const WB& wb, Encoder& e, const std::pair<A, B>& p) {
  std::array<Immediate, 2> items;
  items[1] = wb(e, p.second);
  items[0] = wa(e, p.first);
  return E::array(e, std::span<const Immediate>(items));
}

// Writes an array of already encoded items (a record).
template <std::size_t N>
Immediate write_array(Encoder& e, const std::array<Immediate, N>& items) {
  return E::array(e, std::span<const Immediate>(items));
}
template <std::size_t N>
Immediate write_cstor(Encoder& e, std::int64_t idx, const std::array<Immediate, N>& args) {
  return E::cstor(e, idx, std::span<const Immediate>(args));
}

inline Immediate write_int(Encoder&, const std::int64_t& n) { return Imm::int64(n); }
inline Immediate write_string(Encoder&, const std::string& s) { return Imm::string(s); }

// ---- Map ----

template <class F, class V>
auto map_list(const F& f, const V& items) {
  std::vector<map_t<F, typename V::value_type>> out;
  out.reserve(items.size());
  for (const auto& x : items) out.push_back(f(x));
  return out;
}

}  // namespace orvanex::api::proof::support
