/*
 * Holds the single explicit instantiation that the header's extern template defers here.
 */
#include "api/mir/fun_decomp.hpp"

namespace orvanex::api::mir {

template class Term_type_instance<common::Fun_decomp::t_poly, Fun_decomp::this_module>;

}  // namespace orvanex::api::mir
