// The walkers on the unit value and on the kit's result type (a hand-written
// template whose parameters are not its variant's alternatives).
#include "kit/derive/result.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/braxel/result.hpp"
#include "kit/derive/derive.hpp"
#include "tests/support/support.hpp"

namespace outcome {

namespace Res = orvanekit::braxel::Util;

// A record with one parameter, A, that appears only inside results: on the Ok side of value and on
// the Error side of tries. The generated walkers therefore have to find the parameter inside both
// alternatives of the kit's result template.
template <class A>
struct step {
  std::string key;
  // A unit field. The codec writes it as Braxel null, so a non-null value here is refused with
  // "expected null".
  std::monostate done;
  // A result with no parameter. Its describe entry renames it with .as, which changes only the
  // name the registry prints.
  Res::result<std::monostate, std::string> check;
  Res::result<A, std::string> value;
  // The parameter is on the Error side, so mapping converts (Error 2) and leaves (Ok 1) as an
  // integer.
  std::vector<Res::result<std::int64_t, A>> tries;
};

template <class A>
constexpr auto describe(orvanekit::derive::Tag<step<A>>) {
  using namespace orvanekit::derive;
  using T = step<A>;
  // The field order here fixes the order of the encoded array, of the printed record and of
  // iteration. params("a") gives the parameter the name that the registry dumps as '_tyreg_poly_a.
  return record(info("Toys__Outcome", "step").params("a"), field("key", &T::key), field("done", &T::done),
                field("check", &T::check).as("Util_braxel.Result.t"), field("value", &T::value),
                field("tries", &T::tries));
}
// The companions used below (pp_step, step_to_braxel, step_of_braxel, equal_step, map_step,
// iter_step, show_step) each take one function per parameter before the value.
ORVANEKIT_DERIVE_POLY(1, step)

}  // namespace outcome

namespace {

using namespace outcome;
namespace Dv = orvanekit::derive;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace Imm = orvanekit::braxel::Immediate;
using orvanekit::pp::Formatter;
using S = step<std::int64_t>;
using Unit_res = Res::result<std::monostate, std::string>;

// These int64 walkers fill the parameter slot when the companions are called on step<int64_t>.
const auto pp_i = [](Formatter& f, const std::int64_t& n) { f.printf("%d", n); };
const auto pp_s = [](Formatter& f, const std::string& s) { f.printf("%S", s); };
const auto w_i = [](Enc::t&, const std::int64_t& n) { return Imm::int64(n); };
const auto r_i = [](Dec::t& d, Dec::offset o) { return Dec::int64(d, o); };
const auto eq_i = [](const std::int64_t& a, const std::int64_t& b) { return a == b; };

// Uses both alternatives of the result template across the fields. The Error string holds quotes
// so the printer's escaping is exercised.
S sample() {
  return S{"k", {}, Res::Ok<std::monostate>{}, Res::Error<std::string>{"no \"way\""},
           {Res::Ok<std::int64_t>{1}, Res::Error<std::int64_t>{2}}};
}

// Binds the parameter's codec so the support encode and decode helpers receive callables with two
// arguments.
const auto write_step = [](Enc::t& e, const S& x) { return step_to_braxel(w_i, e, x); };
const auto read_step = [](Dec::t& d, Dec::offset o) { return step_of_braxel(r_i, d, o); };

TEST(Derive_result, PrintedWrittenAndReadByTheKitsResultCompanions) {
  S v = sample();
  Formatter wide;
  // With this geometry the whole record prints on one line, whereas show_step in the next test
  // breaks before tries.
  wide.set_geometry(68, 300);
  pp_step(pp_i, wide, v);
  EXPECT_EQ(wide.take_contents(),
            "{ key = \"k\"; done = (); check = (Ok ()); value = (Error \"no \\\"way\\\"\"); "
            "tries = [(Ok 1); (Error 2)] }");

  // The same bytes as the result codec with the unit value written as null.
  const auto w_s = [](Enc::t&, const std::string& s) { return Imm::string(s); };
  // Unit written as null, matching how the done field is written.
  const auto w_unit = [](Enc::t&, const std::monostate&) { return Imm::null; };
  // The generated writer's bytes must equal a layout built by hand: each result is written through
  // Res::to_braxel with its Ok writer first and its Error writer second, and the sub-values are
  // produced before the array that holds them.
  std::string bytes = orvanex_test::encode(write_step, v);
  EXPECT_EQ(bytes, orvanex_test::encode(
                       [&](Enc::t& e, const S& x) {
                         std::vector<Imm::t> tries;
                         // Both sides are int64 here because the parameter is int64: the Ok side
                         // is int and the Error side is A.
                         for (const auto& r : x.tries) tries.push_back(Res::to_braxel(w_i, w_i, e, r));
                         auto tries_i = Enc::list(e, std::span<const Imm::t>(tries));
                         auto value = Res::to_braxel(w_i, w_s, e, x.value);
                         auto check = Res::to_braxel(w_unit, w_s, e, x.check);
                         // The items follow the field order key, done, check, value, tries, with
                         // done written directly as null.
                         return Enc::array(e, {Imm::string(x.key), Imm::null, check, value, tries_i});
                       },
                       v));
  // A full round trip: decoding gives an equal value, and encoding it again gives identical bytes.
  S back = orvanex_test::decode(read_step, bytes);
  EXPECT_TRUE(equal_step(eq_i, back, v));
  EXPECT_EQ(orvanex_test::encode(write_step, back), bytes);
}

TEST(Derive_result, EqualityMapAndIteration) {
  S v = sample();
  struct Case {
    Unit_res a, b;
    bool equal;
  };
  // The last case pairs Ok with Error "": different alternatives are unequal even with trivial
  // payloads.
  const Case cases[] = {
      {Res::Ok<std::monostate>{}, Res::Ok<std::monostate>{}, true},
      {Res::Error<std::string>{"x"}, Res::Error<std::string>{"x"}, true},
      {Res::Error<std::string>{"x"}, Res::Error<std::string>{"y"}, false},
      {Res::Ok<std::monostate>{}, Res::Error<std::string>{""}, false},
  };
  for (const Case& c : cases) {
    // Both copies differ from v only in check, so each expectation depends on check alone.
    S a = v, b = v;
    a.check = c.a;
    b.check = c.b;
    EXPECT_EQ(equal_step(eq_i, a, b), c.equal);
  }
  S other = v;
  // Changes only the Error payload of the second try, from 2 to 3.
  other.tries[1] = Res::Error<std::int64_t>{3};
  EXPECT_FALSE(equal_step(eq_i, v, other));

  // value is an Error at this point, so its Ok-side parameter is never visited and the callback
  // sees only the 2 from tries.
  std::vector<std::int64_t> mapped;
  auto m = map_step(
      [&](const std::int64_t& n) {
        mapped.push_back(n);
        return std::to_string(n);
      },
      v);
  // Only the slots that hold the parameter change type; the Ok side of tries stays int64.
  static_assert(std::is_same_v<decltype(m), step<std::string>>);
  static_assert(std::is_same_v<decltype(m.tries), std::vector<Res::result<std::int64_t, std::string>>>);
  EXPECT_EQ(mapped, std::vector<std::int64_t>{2});  // only the Error side of the tries holds the parameter
  // show_step uses the default geometry, which breaks the line before tries, unlike the wide
  // formatter above.
  EXPECT_EQ(show_step(pp_s, m),
            "{ key = \"k\"; done = (); check = (Ok ()); value = (Error \"no \\\"way\\\"\");\n"
            "  tries = [(Ok 1); (Error \"2\")] }");
  // With value set to Ok, iteration reaches the parameter in field order: 9 from value, then 2
  // from the Error in tries.
  v.value = Res::Ok<std::int64_t>{9};
  std::vector<std::int64_t> seen;
  iter_step([&](const std::int64_t& n) { seen.push_back(n); }, v);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{9, 2}));
}

// Each document is valid except for the parts supplied by the callers. value is constructor 0 (Ok)
// holding 1, and tries is an empty list.
TEST(Derive_result, Refusals) {
  // [key; done; check; value; tries] with the given check and done.
  auto with = [](auto done, auto check) {
    return orvanex_test::encode(
        [&](Enc::t& e, int) {
          auto value = Enc::cstor(e, 0, {Imm::int64(1)});
          return Enc::array(e, {Imm::string("k"), done(e), check(e), value, Enc::list(e, {})});
        },
        0);
  };
  const auto null = [](Enc::t&) { return Imm::null; };
  const auto ok_unit = [](Enc::t& e) { return Enc::cstor(e, 0, {Imm::null}); };
  struct Case {
    std::string bytes;
    const char* error_start;
  };
  // Constructor 0 is Ok and constructor 1 is Error. A unit Ok payload must be null and an Error
  // payload must be a string. An extra argument or tag 2 fails as "expected result", and a
  // non-null done fails as "expected null".
  const Case cases[] = {
      {with(null, [](Enc::t& e) { return Enc::cstor(e, 0, {Imm::int64(1)}); }), "Braxel: decode: expected null"},
      {with(null, [](Enc::t& e) { return Enc::cstor(e, 1, {Imm::int64(1)}); }), "Braxel: decode: expected string"},
      {with(null, [](Enc::t& e) { return Enc::cstor(e, 0, {Imm::null, Imm::null}); }), "expected result"},
      {with(null, [](Enc::t& e) { return Enc::cstor(e, 2, {Imm::null}); }), "expected result"},
      {with([](Enc::t&) { return Imm::int64(0); }, ok_unit), "Braxel: decode: expected null"},
  };
  for (const Case& c : cases) {
    std::string got = orvanex_test::codec_error([&] { orvanex_test::decode(read_step, c.bytes); });
    // Messages continue past the given start, so only the prefix is checked; the full text is
    // printed on failure.
    EXPECT_EQ(got.rfind(c.error_start, 0), 0u) << got;
  }
  // The control case: the same document with a null done and an Ok unit check decodes without
  // error.
  EXPECT_EQ(orvanex_test::codec_error([&] { orvanex_test::decode(read_step, with(null, ok_unit)); }), "<no error>");
}

TEST(Derive_result, Registered) {
  // The check field prints under its .as name, while value and tries use Util.result. The Ok type
  // comes first inside the parentheses.
  EXPECT_EQ(Dv::dump(Dv::decl_of<step<Dv::P<0>>>()),
            "Toys__Outcome.('_tyreg_poly_a) step = { key : string; done : unit; "
            "check : (unit, string) Util_braxel.Result.t; value : ('_tyreg_poly_a, string) Util.result; "
            "tries : (int, '_tyreg_poly_a) Util.result list }");
}

}  // namespace
