/*
 * Implements ordinals as shared immutable nodes, with their braxel codec, structural equality,
 * omega-notation printer and registration, plus the refusing codec of custom values. Ordinals are
 * built only through int_ and cons, and the accessors read the node's variant directly. Encoding,
 * decoding, equality and printing recurse on exponent and rest under a depth guard. Node
 * destruction hands its two children to the release helper, so freeing a deep tree does not
 * recurse through destructors. init fills the codec cell and declares the type as the constructors
 * Int and Cons.
 */
#include "api/eval/ordinal.hpp"

#include <array>
#include <mutex>

#include "api/base/error_kinds.hpp"
#include "api/mir/release.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error.hpp"

namespace orvanex::api::eval::Ordinal {

namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace Dv = orvanekit::derive;

t t::int_(Z::t n) { return t(std::make_shared<const node>(node{Int{std::move(n)}})); }
t t::cons(t e, Z::t c, t r) {
  return t(std::make_shared<const node>(node{Cons{std::move(e), std::move(c), std::move(r)}}));
}
// Index 0 is Int, following the order of the variant's alternatives; any other index is Cons.
bool t::is_int() const noexcept { return p_->v.index() == 0; }
// std::get throws std::bad_variant_access when the node holds the other alternative, so these
// accessors need the matching is_int() result first.
const Z::t& t::int_value() const { return std::get<Int>(p_->v).n; }
const t& t::exponent() const { return std::get<Cons>(p_->v).e; }
const Z::t& t::coefficient() const { return std::get<Cons>(p_->v).c; }
const t& t::rest() const { return std::get<Cons>(p_->v).r; }

node::~node() {
  if (auto* c = std::get_if<Cons>(&v)) {
    // Long chains of rests or exponents go one node at a time.
    mir::Release::release(c->e.handle());
    mir::Release::release(c->r.handle());
  }
}

namespace {
// Names the expected type when decoding meets a value of the wrong shape.
constexpr Dv::Info ordinal_info =
    Dv::info("Orvanex_api_eval__Ordinal", "t").loc("src/lib/eval/ordinal", 2, 0, 101);
}

ORVANEKIT_DERIVE_CELLS_T(t, "src/lib/eval/ordinal", 2, 0)

// Written by hand: an ordinal is a class over a shared node, not a variant of
// structs, and it prints in omega notation.
Immediate to_braxel_impl(Encoder& e, const t& v) {
  orvanekit::common::Depth_guard guard;
  if (v.is_int()) {
    std::array<Immediate, 1> a{Z::to_braxel(e, v.int_value())};
    return Enc::cstor(e, 0, std::span<const Immediate>(a));
  }
  // Items are filled from last to first: rest, then coefficient, then exponent, so for 3·ω^2 + 5
  // the rest 5 is encoded before 3 and 2.
  std::array<Immediate, 3> a;
  a[2] = to_braxel(e, v.rest());
  a[1] = Z::to_braxel(e, v.coefficient());
  a[0] = to_braxel(e, v.exponent());
  return Enc::cstor(e, 1, std::span<const Immediate>(a));
}

t of_braxel_impl(Decoder& d, Offset o) {
  orvanekit::common::Depth_guard guard;
  Dec::value v = Dec::read(d, o);
  if (const auto* c = std::get_if<Dec::CstorN>(&v)) {
    Dec::cursor cur = c->c;
    // Items beyond the required count are ignored; a wrong constructor index, too few items or a
    // non-constructor value falls through to the type failure.
    if (c->idx == 0 && cur.num_items >= 1) return t::int_(Z::of_braxel(d, cur.off));
    if (c->idx == 1 && cur.num_items >= 3) {
      // Items are read in array order, exponent, coefficient, rest, with consume advancing the
      // cursor between them.
      t e = of_braxel(d, cur.off);
      Dec::consume(cur);
      Z::t k = Z::of_braxel(d, cur.off);
      Dec::consume(cur);
      t r = of_braxel(d, cur.off);
      return t::cons(std::move(e), std::move(k), std::move(r));
    }
  }
  Dv::read_detail::fail_type(ordinal_info, v);
}

bool equal(const t& a, const t& b) {
  orvanekit::common::Depth_guard guard;
  // Different alternatives are unequal; otherwise fields are compared in order, stopping at the
  // first difference.
  if (a.is_int() != b.is_int()) return false;
  if (a.is_int()) return Z::equal(a.int_value(), b.int_value());
  return equal(a.exponent(), b.exponent()) && Z::equal(a.coefficient(), b.coefficient()) &&
         equal(a.rest(), b.rest());
}

void pp(Formatter& f, const t& v) {
  orvanekit::common::Depth_guard guard;
  if (v.is_int()) {
    Z::pp(f, v.int_value());
    return;
  }
  // A coefficient of 1 is left out, so cons(int_(1), 1, int_(0)) prints ω and cons(int_(2), 3,
  // int_(5)) prints 3·ω^2 + 5.
  if (v.coefficient() != 1) {
    Z::pp(f, v.coefficient());
    f.print_as(1, "\xC2\xB7");  // middle dot
  }
  // The two-byte UTF-8 sequences are given a width of 1 so the formatter counts one column for
  // each.
  f.print_as(1, "\xCF\x89");  // omega
  const t& e = v.exponent();
  // An exponent of 1 is left out; a finite exponent prints bare, any other is parenthesised, as in
  // ω^(ω).
  if (!(e.is_int() && e.int_value() == 1)) {
    f.string("^");
    if (e.is_int()) {
      pp(f, e);
    } else {
      f.printf("(@[");
      pp(f, e);
      f.printf("@])");
    }
  }
  const t& r = v.rest();
  // A zero rest is dropped; the break hint before + lets long sums wrap.
  if (!(r.is_int() && r.int_value() == 0)) {
    f.printf("@ + ");
    pp(f, r);
  }
}

std::string show(const t& v) { return orvanekit::pp::show(pp, v); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Dv::fill(codec_cell);
    Dv::Decl d;
    d.unit = "Orvanex_api_eval__Ordinal";
    d.name = "t";
    // Int and Cons are declared in this order so they match constructor indices 0 and 1 used by
    // the codec.
    d.def = std::vector<Dv::Cstor_decl>{
        Dv::Cstor_decl{"Int", {Dv::tcstor("Util_braxel.Z.t")}, std::nullopt},
        Dv::Cstor_decl{"Cons", {Dv::tcstor("t"), Dv::tcstor("Util_braxel.Z.t"), Dv::tcstor("t")}, std::nullopt}};
    Dv::declare({std::move(d)});
  });
}

}  // namespace orvanex::api::eval::Ordinal

namespace orvanex::api::eval::Custom_value {

void pp(Formatter& f, const t& v) { v.print(f); }

orvanekit::braxel::Immediate::t to_braxel(orvanekit::braxel::Encode::t&, const t& v) {
  // Always fails; the offending value is put into the message through its own printer.
  orvanekit::error::Error::failf(Error_kinds::SerializationError, "Cannot convert custom value %a@ to braxel, typereg.",
                                 [](Formatter& f, const t& x) { pp(f, x); }, v);
}

t of_braxel(orvanekit::braxel::Decode::t&, orvanekit::braxel::Types::offset) {
  orvanekit::error::Error::failf(Error_kinds::DeserializationError,
                                 "Cannot deserialize custom value@ from braxel, typereg.");
}

}  // namespace orvanex::api::eval::Custom_value
