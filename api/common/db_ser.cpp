/*
 * Registers the serialised database record once, after the store key and pointer types, the
 * operation variant, and the ca_ptr alias that its ops field is registered through.
 */
#include "api/common/db_ser.hpp"

#include <mutex>

#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Db_ser {

namespace Dv = orvanekit::derive;

// For an owner with parameters term and ty, this yields the list of ca_ptr of Db_op.t_poly over
// those two parameters, so the registration records the pointee type that the C++ field type does
// not carry.
Dv::Texpr ops_texpr(const Dv::Info& owner) {
  Dv::Texpr op = Dv::tcstor("Db_op.t_poly", {Dv::type_texpr<Dv::P<0>>(owner), Dv::type_texpr<Dv::P<1>>(owner)});
  return Dv::tcstor("list", {Dv::tcstor("ca_ptr", {std::move(op)})});
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    ca_store::Key::init();
    ca_store::Ca_ptr::init();
    Db_op::init();
    const std::string a = "_tyreg_poly_a";
    // ca_ptr is declared before t_poly because ops_texpr names it; it aliases the store's pointer
    // type over one variable.
    Dv::declare({Dv::alias_decl("Orvanex_api_common__Db_ser", "ca_ptr", {a},
                                Dv::tcstor("Orvanex_api_ca_store.Ca_ptr.t", {Dv::tvar(a)}))});
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Db_ser
