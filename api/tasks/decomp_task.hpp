// The decomposition request language and the decomposition task.
//
// A request is a tree: leaves are a decomposition request with its options
// (Decomp), a term (Term), a finished decomposition (Return) or a name (Get);
// inner nodes hold one or two sub-requests (Prune, Merge, Compound_merge,
// Combine) or named bindings followed by a request (Let).  Sub-requests are
// shared.  Braxel: a constructor of index 0 to 8 with its arguments; a task is
// [db; decomp; anchor; timeout].  Request constructors print qualified
// ("(Decomp_task.Get \"a\")").  The task's MIR instance is the payload of the
// "decomp_task" artifact kind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/anchor.hpp"
#include "api/common/db_ser.hpp"
#include "api/common/decomp.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/tasks/field_ops.hpp"
#include "api/tasks/mir_instance.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::tasks::Decomp_task {

namespace CD = ::orvanex::api::common::Decomp;
namespace FD = ::orvanex::api::common::Fun_decomp;

template <class Tm, class Ty>
struct decomp_poly;
template <class Tm, class Ty>
using sub = std::shared_ptr<const decomp_poly<Tm, Ty>>;

struct Decomp {
  CD::t_ d;
};
template <class Tm>
struct Term {
  Tm t;
};
template <class Tm, class Ty>
struct Return {
  FD::t_poly<Tm, Ty> fd;
};
template <class Tm, class Ty>
struct Prune {
  sub<Tm, Ty> r;
};
template <class Tm, class Ty>
struct Merge {
  sub<Tm, Ty> a;
  sub<Tm, Ty> b;
};
template <class Tm, class Ty>
struct Compound_merge {
  sub<Tm, Ty> a;
  sub<Tm, Ty> b;
};
template <class Tm, class Ty>
struct Combine {
  sub<Tm, Ty> r;
};
struct Get {
  std::string name;
};
template <class Tm, class Ty>
struct Let {
  std::vector<std::pair<std::string, decomp_poly<Tm, Ty>>> bindings;
  sub<Tm, Ty> and_then;
};

template <class Tm, class Ty>
struct decomp_poly : std::variant<Decomp, Term<Tm>, Return<Tm, Ty>, Prune<Tm, Ty>, Merge<Tm, Ty>, Compound_merge<Tm, Ty>,
                                  Combine<Tm, Ty>, Get, Let<Tm, Ty>> {
  using std::variant<Decomp, Term<Tm>, Return<Tm, Ty>, Prune<Tm, Ty>, Merge<Tm, Ty>, Compound_merge<Tm, Ty>,
                     Combine<Tm, Ty>, Get, Let<Tm, Ty>>::variant;
};

template <class Tm, class Ty>
sub<Tm, Ty> share(decomp_poly<Tm, Ty> r) {
  return std::make_shared<const decomp_poly<Tm, Ty>>(std::move(r));
}

template <class Tm, class Ty>
struct t_poly {
  common::Db_ser::t_poly<Tm, Ty> db;
  decomp_poly<Tm, Ty> decomp;
  Anchor::t anchor;
  std::optional<std::int64_t> timeout;
};

// ---- Descriptions ----

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<decomp_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_tasks__Decomp_task", "decomp_poly")
                     .loc("src/lib/tasks/decomp_task", 3, 0, 660)
                     .params("term", "ty")
                     .qualified_names(),
                 args<Decomp>("Decomp", arg(&Decomp::d).as("Orvanex_api_common.Decomp.t_")),
                 args<Term<Tm>>("Term", &Term<Tm>::t),
                 args<Return<Tm, Ty>>("Return", arg(&Return<Tm, Ty>::fd).as("Orvanex_api_common.Fun_decomp.t_poly")),
                 args<Prune<Tm, Ty>>("Prune", &Prune<Tm, Ty>::r),
                 args<Merge<Tm, Ty>>("Merge", &Merge<Tm, Ty>::a, &Merge<Tm, Ty>::b),
                 args<Compound_merge<Tm, Ty>>("Compound_merge", &Compound_merge<Tm, Ty>::a,
                                              &Compound_merge<Tm, Ty>::b),
                 args<Combine<Tm, Ty>>("Combine", &Combine<Tm, Ty>::r), args<Get>("Get", &Get::name),
                 inline_record<Let<Tm, Ty>>("Let", field("bindings", &Let<Tm, Ty>::bindings),
                                            field("and_then", &Let<Tm, Ty>::and_then)));
}

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Tm, Ty>;
  return record(info("Orvanex_api_tasks__Decomp_task", "t_poly").params("term", "ty"),
                field("db", &T::db).as("Orvanex_api_common.Db_ser.t_poly"), field("decomp", &T::decomp),
                field("anchor", &T::anchor).as("Orvanex_api.Anchor.t"), field("timeout", &T::timeout));
}

ORVANEKIT_DERIVE_POLY_PP(2, decomp_poly, pp_decomp_poly, show_decomp_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, decomp_poly, map_decomp_poly, iter_decomp_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, decomp_poly, decomp_poly_to_braxel, decomp_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// ---- The MIR instances ----

namespace Mir {
inline constexpr Mir_module decomp_module{"Orvanex_api_tasks__Decomp_task", "Mir.decomp", "decomp_poly"};
inline constexpr Mir_module this_module{"Orvanex_api_tasks__Decomp_task", "Mir.t", "t_poly"};
}  // namespace Mir

}  // namespace orvanex::api::tasks::Decomp_task

namespace orvanex::api::tasks {
extern template class Mir_instance<Decomp_task::decomp_poly, Decomp_task::Mir::decomp_module>;
extern template class Mir_instance<Decomp_task::t_poly, Decomp_task::Mir::this_module>;
}  // namespace orvanex::api::tasks

namespace orvanex::api::tasks::Decomp_task {

namespace Mir {
using decomp_instance = Mir_instance<decomp_poly, decomp_module>;
ORVANEX_TASKS_MIR_NAMES(decomp_instance, decomp)

using instance = Mir_instance<t_poly, this_module>;
ORVANEX_TASKS_MIR_NAMES_T(instance)
}  // namespace Mir

// Registers decomp_poly, t_poly, Mir.decomp and Mir.t, once.
void init();

}  // namespace orvanex::api::tasks::Decomp_task
