// Regions of a function decomposition: constraints, an invariant, a tree of
// metadata and a feasibility status (with a model when feasible).
//
// Constructor names and the region's first label print with "Region." in
// front.  Braxel: the region is the array [constraints; invariant; meta;
// status]; `meta` entries are 2-item arrays [key; value]; the status is
// constructor 0 (Unknown, no argument), 1 (Feasible model) or 2
// (Feasibility_check_failed message); a metadata value is constructor 0
// (Null) or 1..7 with one argument (Bool, Int, Real, String, Assoc, Term,
// List).  Every companion follows from the descriptions below.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/util_braxel.hpp"
#include "api/common/companions.hpp"
#include "api/common/model.hpp"

namespace orvanex::api::common::Region {

namespace Z = Util_braxel::Z;
namespace Q = Util_braxel::Q;

// ---- meta ----

template <class Tm>
struct meta;

struct Null {};
struct Bool {
  bool b;
};
struct Int {
  Z::t z;
};
struct Real {
  Q::t q;
};
struct String {
  std::string s;
};
template <class Tm>
struct Assoc {
  std::vector<std::pair<std::string, meta<Tm>>> entries;
};
template <class Tm>
struct Term {
  Tm t;
};
template <class Tm>
struct List {
  std::vector<meta<Tm>> items;
};

template <class Tm>
struct meta : std::variant<Null, Bool, Int, Real, String, Assoc<Tm>, Term<Tm>, List<Tm>> {
  using std::variant<Null, Bool, Int, Real, String, Assoc<Tm>, Term<Tm>, List<Tm>>::variant;
};

// ---- status ----

struct Unknown {};
template <class Tm, class Ty>
struct Feasible {
  Model::t_poly<Tm, Ty> model;
};
struct Feasibility_check_failed {
  std::string message;
};

template <class Tm, class Ty>
struct status : std::variant<Unknown, Feasible<Tm, Ty>, Feasibility_check_failed> {
  using std::variant<Unknown, Feasible<Tm, Ty>, Feasibility_check_failed>::variant;
};

// ---- t_poly ----

template <class Tm, class Ty>
struct t_poly {
  std::vector<Tm> constraints;
  Tm invariant;
  std::vector<std::pair<std::string, Region::meta<Tm>>> meta;
  Region::status<Tm, Ty> status;
};

// ---- Descriptions ----

template <class Tm>
constexpr auto describe(orvanekit::derive::Tag<meta<Tm>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_common__Region", "meta").loc("src/lib/common/region", 10, 0, 248).params("term")
                     .qualified_names(),
                 constant<Null>("Null"), args<Bool>("Bool", &Bool::b), args<Int>("Int", &Int::z),
                 args<Real>("Real", &Real::q), args<String>("String", &String::s),
                 args<Assoc<Tm>>("Assoc", &Assoc<Tm>::entries), args<Term<Tm>>("Term", &Term<Tm>::t),
                 args<List<Tm>>("List", &List<Tm>::items));
}

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<status<Tm, Ty>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_common__Region", "status").loc("src/lib/common/region", 3, 0, 232)
                     .params("term", "ty").qualified_names(),
                 constant<Unknown>("Unknown"), args<Feasible<Tm, Ty>>("Feasible", &Feasible<Tm, Ty>::model),
                 args<Feasibility_check_failed>("Feasibility_check_failed", &Feasibility_check_failed::message));
}

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Tm, Ty>;
  return record(info("Orvanex_api_common__Region", "t_poly").params("term", "ty").qualified_names(),
                field("constraints", &T::constraints), field("invariant", &T::invariant), field("meta", &T::meta),
                field("status", &T::status));
}

ORVANEKIT_DERIVE_POLY_PP(1, meta, pp_meta, show_meta)
ORVANEKIT_DERIVE_POLY_MAP(1, meta, map_meta, iter_meta)
ORVANEKIT_DERIVE_POLY_BRAXEL(1, meta, meta_to_braxel, meta_of_braxel)
ORVANEKIT_DERIVE_POLY_PP(2, status, pp_status, show_status)
ORVANEKIT_DERIVE_POLY_MAP(2, status, map_status, iter_status)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, status, status_to_braxel, status_of_braxel)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// The value type a reader yields.
template <class R>
using term_of = std::remove_cvref_t<std::invoke_result_t<const R&, Decoder&, Offset>>;

namespace detail {
// The offset of the cursor's current item, failing with "Braxel: cursor: no
// more elements" when none is left.
inline Offset item(const orvanekit::braxel::Decode::cursor& c) {
  if (c.num_items <= 0) orvanekit::derive::read_detail::no_more_elements();
  return c.off;
}
}  // namespace detail

// Registers status, meta and t_poly (three groups, in this order), once.
void init();

}  // namespace orvanex::api::common::Region
