/*
 * Holds the single explicit instantiation that the header's extern template defers here.
 */
#include "api/mir/model.hpp"

namespace orvanex::api::mir {

template class Term_type_instance<common::Model::t_poly, Model::this_module>;

}  // namespace orvanex::api::mir
