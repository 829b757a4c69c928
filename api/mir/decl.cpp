/*
 * Holds the single explicit instantiation that the header's extern template defers here.
 */
#include "api/mir/decl.hpp"

namespace orvanex::api::mir {

template class Term_type_instance<common::Decl::t_poly, Decl::this_module>;

}  // namespace orvanex::api::mir
