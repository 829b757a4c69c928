// Evaluation values: booleans, big integers and rationals, strings,
// constructor and record applications with their descriptors, tuples, quoted
// MIR functions, identifiers, erased closures, custom values and ordinals.
// Plain immutable trees; no decoder state is needed to read them, and deep
// values are released without deep recursion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/base/util_braxel.hpp"
#include "api/eval/ordinal.hpp"
#include "api/mir/top_fun.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::eval::Custom_value {
// Custom_value's ops carry printing and braxel coding; the third slot, which Ordinal's ops below
// fill with equal, is null here.
constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api_eval__Custom_value", "t", &pp, nullptr, nullptr, &to_braxel, &of_braxel};
}
}  // namespace orvanex::api::eval::Custom_value

namespace orvanex::api::eval::Ordinal {
constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api_eval__Ordinal", "t", &pp, &equal, nullptr, &to_braxel, &of_braxel};
}
}  // namespace orvanex::api::eval::Ordinal

namespace orvanex::api::eval::Value {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;
// The sequence type for every list-like field below: descriptor field names, constructor
// arguments, tuple items and record fields.
template <class T>
using array = orvanekit::derive::Array<T>;

// A quoted MIR function, travelling through the top-level function's cells.
struct quoted_fun {
  mir::Top_fun::t f;
};
void pp_quoted_fun(Formatter& f, const quoted_fun& q);
Immediate quoted_fun_to_braxel(Encoder& e, const quoted_fun& q);
quoted_fun quoted_fun_of_braxel(Decoder& d, Offset o);
// The ops name this type as the top-level function's own type, not as a Value type, so printing
// and coding go straight through the three functions declared just above.
constexpr orvanekit::derive::Ops<quoted_fun> derive_ops(orvanekit::derive::Tag<quoted_fun>) {
  return {"Orvanex_api_mir__Top_fun", "t", &pp_quoted_fun, nullptr, nullptr, &quoted_fun_to_braxel,
          &quoted_fun_of_braxel};
}

struct cstor_descriptor {
  // The constructor's index, kept beside its name so that each V_cstor carries both.
  std::int64_t cd_idx;
  Uid::t cd_name;
};
constexpr auto describe(orvanekit::derive::Tag<cstor_descriptor>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_eval__Value", "cstor_descriptor").loc("src/lib/eval/value", 3, 0, 60),
                field("cd_idx", &cstor_descriptor::cd_idx),
                field("cd_name", &cstor_descriptor::cd_name).as("Orvanex_api.Uid.t"));
}
ORVANEKIT_DERIVE_COMPANIONS(cstor_descriptor)

struct record_descriptor {
  Uid::t rd_name;
  // The names of the record's fields; describe below marks them as opaque Uid values, while
  // V_record's fields array holds the values themselves.
  array<Uid::t> rd_fields;
};
constexpr auto describe(orvanekit::derive::Tag<record_descriptor>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_eval__Value", "record_descriptor").loc("src/lib/eval/value", 10, 0, 60),
                field("rd_name", &record_descriptor::rd_name).as("Orvanex_api.Uid.t"),
                field("rd_fields", &record_descriptor::rd_fields).as("Orvanex_api.Uid.t").opaque());
}
ORVANEKIT_DERIVE_COMPANIONS(record_descriptor)

struct erased_closure {
  // The only field; the closure's body is not kept, and pp prints this number inside the closure
  // placeholder.
  std::int64_t missing;
};
constexpr auto describe(orvanekit::derive::Tag<erased_closure>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_eval__Value", "erased_closure").loc("src/lib/eval/value", 34, 0, 30),
                field("missing", &erased_closure::missing));
}
ORVANEKIT_DERIVE_COMPANIONS(erased_closure)

// ---- The view ----

template <class V, class Cl>
struct V_true {};
// Every alternative takes both V and Cl, even those with no payload, so the variant lists them
// uniformly; the recursive ones (V_cstor, V_tuple, V_record) hold V, and V_closure holds Cl.
template <class V, class Cl>
struct V_false {};
template <class V, class Cl>
struct V_int {
  Util_braxel::Z::t z;
};
template <class V, class Cl>
struct V_real {
  Util_braxel::Q::t q;
};
template <class V, class Cl>
struct V_string {
  std::string s;
};
template <class V, class Cl>
struct V_cstor {
  cstor_descriptor d;
  array<V> args;
};
template <class V, class Cl>
struct V_tuple {
  array<V> items;
};
template <class V, class Cl>
struct V_record {
  record_descriptor d;
  array<V> fields;
};
template <class V, class Cl>
struct V_quoted_term {
  quoted_fun f;
};
template <class V, class Cl>
struct V_uid {
  Uid::t u;
};
template <class V, class Cl>
struct V_closure {
  // In Value::t, Cl is erased_closure, so a closure value carries only its missing count.
  Cl c;
};
template <class V, class Cl>
struct V_custom {
  Custom_value::t c;
};
template <class V, class Cl>
struct V_ordinal {
  Ordinal::t o;
};

// describe below names the alternatives in this same order.
template <class V, class Cl>
using view_base = std::variant<V_true<V, Cl>, V_false<V, Cl>, V_int<V, Cl>, V_real<V, Cl>, V_string<V, Cl>,
                               V_cstor<V, Cl>, V_tuple<V, Cl>, V_record<V, Cl>, V_quoted_term<V, Cl>, V_uid<V, Cl>,
                               V_closure<V, Cl>, V_custom<V, Cl>, V_ordinal<V, Cl>>;
// A struct rather than an alias, so that view is a distinct template that Tag<view<V, Cl>> and
// of_braxel_tmpl<view> can name; the inherited constructors let any alternative convert to a view.
template <class V, class Cl>
struct view : view_base<V, Cl> {
  using view_base<V, Cl>::view_base;
};

template <class V, class Cl>
constexpr auto describe(orvanekit::derive::Tag<view<V, Cl>>) {
  using namespace orvanekit::derive;
  // params names the two type parameters, "v" for V and "closure" for Cl, in that order.
  return variant(info("Orvanex_api_eval__Value", "view").loc("src/lib/eval/value", 18, 0, 494).params("v", "closure"),
                 constant<V_true<V, Cl>>("V_true"), constant<V_false<V, Cl>>("V_false"),
                 args<V_int<V, Cl>>("V_int", &V_int<V, Cl>::z), args<V_real<V, Cl>>("V_real", &V_real<V, Cl>::q),
                 args<V_string<V, Cl>>("V_string", &V_string<V, Cl>::s),
                 args<V_cstor<V, Cl>>("V_cstor", &V_cstor<V, Cl>::d, &V_cstor<V, Cl>::args),
                 args<V_tuple<V, Cl>>("V_tuple", &V_tuple<V, Cl>::items),
                 args<V_record<V, Cl>>("V_record", &V_record<V, Cl>::d, &V_record<V, Cl>::fields),
                 args<V_quoted_term<V, Cl>>("V_quoted_term", arg(&V_quoted_term<V, Cl>::f).as("Orvanex_api_mir.Top_fun.t")),
                 args<V_uid<V, Cl>>("V_uid", arg(&V_uid<V, Cl>::u).as("Orvanex_api.Uid.t")),
                 args<V_closure<V, Cl>>("V_closure", &V_closure<V, Cl>::c),
                 args<V_custom<V, Cl>>("V_custom", &V_custom<V, Cl>::c),
                 args<V_ordinal<V, Cl>>("V_ordinal", &V_ordinal<V, Cl>::o));
}

// wv encodes each V position and wc each Cl position; everything else follows the alternatives
// listed in describe.
template <class FV, class FC, class V, class Cl>
Immediate view_to_braxel(const FV& wv, const FC& wc, Encoder& e, const view<V, Cl>& x) {
  return orvanekit::derive::to_braxel(e, x, wv, wc);
}
// No view argument exists here to deduce V and Cl from, so the view template itself is passed to
// of_braxel_tmpl together with the readers rv and rc for its two positions.
template <class FV, class FC>
auto view_of_braxel(const FV& rv, const FC& rc, Decoder& d, Offset o) {
  return orvanekit::derive::of_braxel_tmpl<view>(d, o, rv, rc);
}
// fv is used at V positions and fc at Cl positions; iter_view, pp_view and show_view below take
// their two functions the same way.
template <class FV, class FC, class V, class Cl>
auto map_view(const FV& fv, const FC& fc, const view<V, Cl>& x) {
  return orvanekit::derive::map(x, fv, fc);
}
template <class FV, class FC, class V, class Cl>
void iter_view(const FV& fv, const FC& fc, const view<V, Cl>& x) {
  orvanekit::derive::iter(x, fv, fc);
}
template <class FV, class FC, class V, class Cl>
void pp_view(const FV& pv, const FC& pc, Formatter& f, const view<V, Cl>& x) {
  orvanekit::derive::pp(f, x, pv, pc);
}
template <class FV, class FC, class V, class Cl>
std::string show_view(const FV& pv, const FC& pc, const view<V, Cl>& x) {
  return orvanekit::derive::show(x, pv, pc);
}

// ---- Values ----

struct t {
  // The view with V tied back to t itself, so the nested values in constructors, tuples and
  // records are again values.
  view<t, erased_closure> v;

  // Not explicit: any view, and so any alternative wrapped in one, converts to a t wherever a t is
  // expected.
  t(view<t, erased_closure> x) : v(std::move(x)) {}  // NOLINT: a value is its view
  t(const t&) = default;
  t(t&&) noexcept = default;
  t& operator=(const t&) = default;
  t& operator=(t&&) noexcept = default;
  ~t();
};
// unboxed: t is described and coded as its one field v, with no record layer around it.
constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return unboxed(info("Orvanex_api_eval__Value", "t").loc("src/lib/eval/value", 37, 0, 40), field("v", &t::v));
}

using V = view<t, erased_closure>;

// Does the same as the converting constructor, for call sites that name the step.
inline t make(V x) { return t(std::move(x)); }

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& x);
t of_braxel_impl(Decoder& d, Offset o);

// The view with closures printed "<closure missing=%d>".
void pp(Formatter& f, const t& x);
std::string show(const t& x);

// The items of a list value built from the constructors named "::" and "[]",
// or none for any other shape.
std::optional<std::vector<t>> to_list(const t& x);

void init();

}  // namespace orvanex::api::eval::Value
