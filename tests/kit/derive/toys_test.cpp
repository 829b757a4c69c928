// Companion definitions of the toy types (one translation unit) and their
// start-up.
#include <mutex>

#include "tests/kit/derive/toys.hpp"

namespace toys {

// Each path and number repeat the loc given in the type's describe.
ORVANEKIT_DERIVE_DEFINE(point, "tests/toys/geo", 3)
ORVANEKIT_DERIVE_DEFINE(wrap, "tests/toys/geo", 9)
ORVANEKIT_DERIVE_DEFINE(shape, "tests/toys/geo", 12)
ORVANEKIT_DERIVE_DEFINE(status, "tests/toys/region", 1)
ORVANEKIT_DERIVE_DEFINE_T(t, "tests/toys/region", 4)
// In parts, as for a type that writes some companions by hand.
ORVANEKIT_DERIVE_DEFINE_PP(lonely)
ORVANEKIT_DERIVE_DEFINE_EQ(lonely)
ORVANEKIT_DERIVE_DEFINE_CODEC(lonely, "tests/toys/lonely", 1)
ORVANEKIT_DERIVE_DEFINE(sexp, "tests/toys/sexp", 1)
ORVANEKIT_DERIVE_DEFINE(bag, "tests/toys/bag", 1)
ORVANEKIT_DERIVE_DEFINE(garden, "tests/toys/rose", 9)

void init() {
  // call_once runs the registration once however many tests call init, including from several
  // threads.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace orvanekit::derive;
    using orvanekit::derive::P;
    // Fills each type's codec reference cells with its implementations. lonely has none filled
    // here.
    fill_cells(point_to_braxel_ref, point_of_braxel_ref, &point_to_braxel_impl, &point_of_braxel_impl);
    fill_cells(wrap_to_braxel_ref, wrap_of_braxel_ref, &wrap_to_braxel_impl, &wrap_of_braxel_impl);
    // Shares wraps by equality and a hash of name.
    share(wrap_to_braxel_ref, wrap_of_braxel_ref, &equal_wrap,
          [](const wrap& w) { return std::hash<std::string>{}(w.name); });
    fill_cells(shape_to_braxel_ref, shape_of_braxel_ref, &shape_to_braxel_impl, &shape_of_braxel_impl);
    fill_cells(status_to_braxel_ref, status_of_braxel_ref, &status_to_braxel_impl, &status_of_braxel_impl);
    // These unprefixed cells are t's.
    fill_cells(to_braxel_ref, of_braxel_ref, &to_braxel_impl, &of_braxel_impl);
    fill_cells(sexp_to_braxel_ref, sexp_of_braxel_ref, &sexp_to_braxel_impl, &sexp_of_braxel_impl);
    // The constant hash makes every sexp collide, so equal_sexp alone decides which ones are
    // shared.
    share(sexp_to_braxel_ref, sexp_of_braxel_ref, &equal_sexp, [](const sexp&) { return 0; });
    fill_cells(bag_to_braxel_ref, bag_of_braxel_ref, &bag_to_braxel_impl, &bag_of_braxel_impl);
    declare_types<bag>();
    declare_types<pouch<P<0>>>();
    declare_types<rose<P<0>>>();
    fill_cells(garden_to_braxel_ref, garden_of_braxel_ref, &garden_to_braxel_impl, &garden_of_braxel_impl);
    declare_types<garden>();
    declare_types<point>();
    declare_types<wrap>();
    declare_types<shape>();
    // status and t are declared together in one call, and t holds a status.
    declare_types<status, t>();
    // Types with parameters are declared with P placeholders, one for each parameter.
    declare_types<box<P<0>, P<1>>>();
    declare_types<tree<P<0>>>();
    declare_types<holder<P<0>, P<1>>>();
    declare_types<sexp>();
  });
}

}  // namespace toys
