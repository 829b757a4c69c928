// The companion facility: descriptions, the generic walkers, the named
// companions and codec cells, and registration.
//
// A new type costs its description.  A record and a variant without
// parameters, in the module's header:
//
//     struct t {
//       Uid::t id;
//       std::vector<std::string> tags;
//       std::optional<std::int64_t> weight;
//     };
//     constexpr auto describe(orvanekit::derive::Tag<t>) {
//       using namespace orvanekit::derive;
//       return record(info("Orvanex_api__Thing", "t").loc("src/core/thing", 3, 0, 120),
//                     field("id", &t::id).as("Orvanex_api.Uid.t"), field("tags", &t::tags),
//                     field("weight", &t::weight));
//     }
//     ORVANEKIT_DERIVE_COMPANIONS_T(t)       // pp, show, equal, compare, to_braxel, of_braxel, cells
//
//     struct Plain {};                         // one struct per constructor, in order
//     struct Scaled { std::int64_t by; };
//     struct Named { std::string name; bool strict; };
//     struct mode : std::variant<Plain, Scaled, Named> { using variant::variant; };
//     constexpr auto describe(orvanekit::derive::Tag<mode>) {
//       using namespace orvanekit::derive;
//       return variant(info("Orvanex_api__Thing", "mode").loc("src/core/thing", 9, 0, 90),
//                      constant<Plain>("Plain"), args<Scaled>("Scaled", &Scaled::by),
//                      inline_record<Named>("Named", field("name", &Named::name), field("strict", &Named::strict)));
//     }
//     ORVANEKIT_DERIVE_COMPANIONS(mode)        // pp_mode, ..., mode_to_braxel_ref, ...
//
// and in its source file:
//
//     ORVANEKIT_DERIVE_DEFINE_T(t, "src/core/thing", 3)     // ..., codec_cell
//     ORVANEKIT_DERIVE_DEFINE(mode, "src/core/thing", 9)    // ..., mode_codec_cell
//     void init() {                            // idempotent, called by the start-up sequence
//       static std::once_flag once;
//       std::call_once(once, [] {
//         namespace Dv = orvanekit::derive;
//         Dv::fill(mode_codec_cell);
//         Dv::fill(codec_cell);
//         Dv::share(to_braxel_ref, of_braxel_ref, &equal, &hash);   // only where the type's rules say so
//         Dv::declare_types<t>();
//         Dv::declare_types<mode>();
//       });
//     }
//
// A class template over its parameters is described the same way with
// `.params("term", "ty")` in its info, gets its companions from
// ORVANEKIT_DERIVE_POLY(N, ...) (pp_t_poly(pp_term, pp_ty, f, v), map_t_poly, ...,
// t_poly_of_braxel(read_term, read_ty, d, o)) and is registered as
// `declare_types<t_poly<P<0>, P<1>>>()`.  A type with hand-written companions
// publishes them with `derive_ops` (ops.hpp) and is then usable in any field;
// a class template with hand-written companions publishes them with
// `derive_hand` (hand.hpp), and a `std::shared_ptr<const X>` field is walked
// as its X.  The kit's result type is such a template (result.hpp).
#pragma once

#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/eq.hpp"
#include "kit/derive/map.hpp"
#include "kit/derive/ops.hpp"
#include "kit/derive/print.hpp"
#include "kit/derive/read.hpp"
#include "kit/derive/reg.hpp"
#include "kit/derive/result.hpp"
#include "kit/derive/write.hpp"
