#include "api/common/db_ser.hpp"

#include <array>
#include <mutex>
#include <span>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/reg.hpp"

namespace orvanex::api::common::Db_ser {

namespace Ptr = ca_store::Ca_ptr;

Immediate ca_ptr_to_braxel_(Encoder& e, const Ptr::Raw::t& p) { return ca_store::Key::to_braxel(e, p.key); }

Ptr::Raw::t ca_ptr_of_braxel_(Decoder& d, Offset o) { return Ptr::Raw::t{ca_store::Key::of_braxel(d, o)}; }

void pp_ca_ptr_(Formatter& f, const Ptr::Raw::t& p) { Ptr::pp(f, p); }

namespace detail {

Immediate to_braxel(Encoder& e, const ptrs& ops) {
  namespace Enc = orvanekit::braxel::Encode;
  std::vector<Immediate> keys;
  keys.reserve(ops.size());
  for (const Ptr::Raw::t& p : ops) keys.push_back(ca_ptr_to_braxel_(e, p));
  std::array<Immediate, 1> record{Enc::list(e, std::span<const Immediate>(keys))};
  return Enc::array(e, std::span<const Immediate>(record));
}

ptrs of_braxel(Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  Dec::cursor record = Dec::array(d, o);
  if (record.num_items <= 0) Dec::consume(record);  // "Braxel: cursor: no more elements"
  Dec::cursor items = Dec::array(d, record.off);
  ptrs out = Dec::to_list_of([&](Offset io) { return ca_ptr_of_braxel_(d, io); }, items);
  Dec::consume(record);
  return out;
}

void pp(Formatter& f, const ptrs& ops) {
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "ops");
  f.printf("@[<2>[");
  bool first = true;
  for (const Ptr::Raw::t& p : ops) {
    if (!first) f.printf(";@ ");
    first = false;
    pp_ca_ptr_(f, p);
  }
  f.printf("@,]@]");
  f.printf("@]");
  f.printf("@ }@]");
}

}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    ca_store::Key::init();
    ca_store::Ca_ptr::init();
    Db_op::init();
    namespace Dv = orvanekit::derive;
    const std::string a = "_tyreg_poly_a";
    Dv::declare({Dv::alias_decl("Orvanex_api_common__Db_ser", "ca_ptr", {a},
                                Dv::tcstor("Orvanex_api_ca_store.Ca_ptr.t", {Dv::tvar(a)}))});
    const std::string term = "_tyreg_poly_term";
    const std::string ty = "_tyreg_poly_ty";
    Dv::Decl d{"Orvanex_api_common__Db_ser", "t_poly", {term, ty},
               std::vector<std::pair<std::string, Dv::Texpr>>{
                   {"ops", Dv::tcstor("list", {Dv::tcstor("ca_ptr", {Dv::tcstor("Db_op.t_poly",
                                                                                 {Dv::tvar(term), Dv::tvar(ty)})})})}},
               false};
    Dv::declare({std::move(d)});
  });
}

}  // namespace orvanex::api::common::Db_ser
