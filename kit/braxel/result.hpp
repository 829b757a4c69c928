// The standard result type (a success value or an error value) with its
// braxel codec and the usual companions.
//
// In braxel a result is a constructor with one argument: index 0 for `Ok`,
// index 1 for `Error`.  Every operation takes the function for the success
// side first, then the one for the error side.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/match.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::braxel::Util {

template <class A>
struct Ok {
  A value;
};
template <class E>
struct Error {
  E value;
};

// `index()` is the braxel constructor index: 0 for Ok, 1 for Error.
template <class A, class E>
using result = std::variant<Ok<A>, Error<E>>;

template <class A, class E>
result<A, E> ok(A a) {
  return Ok<A>{std::move(a)};
}
template <class A, class E>
result<A, E> error(E e) {
  return Error<E>{std::move(e)};
}

// "(Ok " value ")" or "(Error " value ")", as plain text.
template <class PA, class PE, class A, class E>
void pp(const PA& pp_ok, const PE& pp_err, ::orvanekit::pp::Formatter& f, const result<A, E>& r) {
  ::orvanekit::common::match(
      r,
      [&](const Ok<A>& x) {
        f.string("(Ok ");
        pp_ok(f, x.value);
      },
      [&](const Error<E>& x) {
        f.string("(Error ");
        pp_err(f, x.value);
      });
  f.string(")");
}

template <class PA, class PE, class A, class E>
std::string show(const PA& pp_ok, const PE& pp_err, const result<A, E>& r) {
  return ::orvanekit::pp::render([&](::orvanekit::pp::Formatter& f) { pp(pp_ok, pp_err, f, r); });
}

template <class F, class G, class A, class E>
auto map(const F& f, const G& g, const result<A, E>& r)
    -> result<std::decay_t<std::invoke_result_t<const F&, const A&>>,
              std::decay_t<std::invoke_result_t<const G&, const E&>>> {
  using A2 = std::decay_t<std::invoke_result_t<const F&, const A&>>;
  using E2 = std::decay_t<std::invoke_result_t<const G&, const E&>>;
  return ::orvanekit::common::match(
      r, [&](const Ok<A>& x) -> result<A2, E2> { return Ok<A2>{f(x.value)}; },
      [&](const Error<E>& x) -> result<A2, E2> { return Error<E2>{g(x.value)}; });
}

template <class F, class G, class A, class E>
void iter(const F& f, const G& g, const result<A, E>& r) {
  ::orvanekit::common::match(r, [&](const Ok<A>& x) { f(x.value); }, [&](const Error<E>& x) { g(x.value); });
}
template <class F, class G, class A, class E>
void iter_result(const F& f, const G& g, const result<A, E>& r) {
  iter(f, g, r);
}

// Same alternative and equal contents; Ok and Error are never equal.
template <class EqA, class EqE, class A, class E>
bool equal(const EqA& eq_ok, const EqE& eq_err, const result<A, E>& a, const result<A, E>& b) {
  if (a.index() != b.index()) return false;
  return ::orvanekit::common::match(
      a, [&](const Ok<A>& x) { return static_cast<bool>(eq_ok(x.value, std::get<Ok<A>>(b).value)); },
      [&](const Error<E>& x) { return static_cast<bool>(eq_err(x.value, std::get<Error<E>>(b).value)); });
}

// Constructor 0 or 1 with the one argument the matching writer returns.
template <class WA, class WE, class A, class E>
Encode::immediate to_braxel(const WA& w_ok, const WE& w_err, Encode::t& e, const result<A, E>& r) {
  return ::orvanekit::common::match(
      r,
      [&](const Ok<A>& x) {
        Encode::immediate arg = w_ok(e, x.value);
        return Encode::cstor(e, 0, {std::move(arg)});
      },
      [&](const Error<E>& x) {
        Encode::immediate arg = w_err(e, x.value);
        return Encode::cstor(e, 1, {std::move(arg)});
      });
}

namespace detail {
// The constructor at the offset (after pointers) when it is 0 or 1 with exactly
// one argument: (index, argument offset); otherwise "expected result".
std::pair<int, Decode::offset> read_result_header(Decode::t& d, Decode::offset o);
}  // namespace detail

// Reads a result at the offset; each reader receives the argument's own offset.
template <class RA, class RE>
auto of_braxel(const RA& r_ok, const RE& r_err, Decode::t& d, Decode::offset o)
    -> result<std::decay_t<std::invoke_result_t<const RA&, Decode::t&, Decode::offset>>,
              std::decay_t<std::invoke_result_t<const RE&, Decode::t&, Decode::offset>>> {
  using A = std::decay_t<std::invoke_result_t<const RA&, Decode::t&, Decode::offset>>;
  using E = std::decay_t<std::invoke_result_t<const RE&, Decode::t&, Decode::offset>>;
  auto [idx, arg] = detail::read_result_header(d, o);
  if (idx == 0) return Ok<A>{r_ok(d, arg)};
  return Error<E>{r_err(d, arg)};
}
// The reader (decoder, offset -> result) built from the two readers.
template <class RA, class RE>
auto of_braxel(RA r_ok, RE r_err) {
  return [r_ok = std::move(r_ok), r_err = std::move(r_err)](Decode::t& d, Decode::offset o) {
    return of_braxel(r_ok, r_err, d, o);
  };
}

}  // namespace orvanekit::braxel::Util
