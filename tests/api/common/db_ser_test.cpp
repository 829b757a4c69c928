// Operation lists by store key over stand-in terms and types: keys alone are
// printed, written and read, and the parameter functions are never called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/db_ser.hpp"
#include "kit/derive/reg.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace DS = orvanex::api::common::Db_ser;
namespace Key = orvanex::api::ca_store::Key;
namespace Dv = orvanekit::derive;
using Ptr = orvanex::api::ca_store::Ca_ptr::Raw::t;
using Ops = DS::t_poly<term, ty>;
using orvanex_test::codec_error;
using orvanex_test::decode;
using orvanex_test::encode;

class DbSer : public ::testing::Test {
 protected:
  // SetUpTestSuite runs init once for the whole suite, not before each test.
  static void SetUpTestSuite() { DS::init(); }
};

// Parameter functions that fail the test when called.
const auto pp_never = [](Formatter&, const auto&) { ADD_FAILURE() << "a parameter printer was called"; };
// A generic lambda fails on either parameter type, so one value serves as both the term writer and
// the type writer.
const auto w_never = [](Enc::t&, const auto&) {
  ADD_FAILURE() << "a parameter writer was called";
  return Imm::null;
};
const auto r_term_never = [](Dec::t&, Dec::offset) -> term {
  ADD_FAILURE() << "a parameter reader was called";
  return 0;
};
const auto r_ty_never = [](Dec::t&, Dec::offset) -> ty {
  ADD_FAILURE() << "a parameter reader was called";
  return {};
};
const auto w_ops = [](Enc::t& e, const Ops& l) { return DS::t_poly_to_braxel(w_never, w_never, e, l); };
const auto r_ops = [](Dec::t& d, Dec::offset o) { return DS::t_poly_of_braxel(r_term_never, r_ty_never, d, o); };

// Every test key lives under "op", so it prints as custom:op:<payload>.
Ptr key(const char* payload) { return Ptr{Key::custom("op", payload)}; }

TEST_F(DbSer, KeysAlone) {
  Ops l{{key("a"), key("b")}};
  EXPECT_EQ(DS::show_t_poly(pp_never, pp_never, l), "{ ops = [(cstore.key custom:op:a); (cstore.key custom:op:b)] }");
  EXPECT_EQ(DS::show_t_poly(pp_never, pp_never, Ops{}), "{ ops = [] }");
  // The record [ops], ops the array of the keys written by the key's codec.
  std::string bytes = encode(w_ops, l);
  // The list is a one-item array wrapping the array of keys, each written by Key::to_braxel. There
  // are no bytes of its own around them.
  EXPECT_EQ(bytes, encode([](Enc::t& e, const Ops& x) {
              auto a = Key::to_braxel(e, x.ops[0].key);
              auto b = Key::to_braxel(e, x.ops[1].key);
              return Enc::array(e, {Enc::array(e, {a, b})});
            }, l));
  Ops back = decode(r_ops, bytes);
  ASSERT_EQ(back.ops.size(), 2u);
  // The second key reads back at position 1, so order survives.
  EXPECT_EQ(back.ops[1].key, key("b").key);

  // The pointer companions.
  Formatter f;
  // A single pointer prints its key, and the parameter printer is never called.
  DS::pp_ca_ptr(pp_never, f, key("a"));
  EXPECT_EQ(f.take_contents(), "(cstore.key custom:op:a)");
  std::string one = encode([](Enc::t& e, const Ptr& p) { return DS::ca_ptr_to_braxel(w_never, e, p); }, key("a"));
  // A single pointer round-trips through its own writer and reader.
  EXPECT_EQ(decode([](Dec::t& d, Dec::offset o) { return DS::ca_ptr_of_braxel(r_term_never, d, o); }, one).key,
            key("a").key);
}

TEST_F(DbSer, RecordArrays) {
  // Extra items are ignored; a missing one is the cursor's failure.
  std::string longer = encode([](Enc::t& e, int) {
    // The trailing integer after the key array is skipped, leaving one key.
    return Enc::array(e, {Enc::array(e, {Key::to_braxel(e, key("a").key)}), Imm::int64(1)});
  }, 0);
  EXPECT_EQ(decode(r_ops, longer).ops.size(), 1u);
  std::string empty = encode([](Enc::t& e, int) { return Enc::array(e, {}); }, 0);
  // An empty array has no first item to read, so the cursor fails.
  EXPECT_EQ(codec_error([&] { decode(r_ops, empty); }), "Braxel: cursor: no more elements");
}

TEST_F(DbSer, Registered) {
  // The registered declaration has two type parameters and a single ops field: a list of ca_ptr to
  // Db_op.t_poly.
  EXPECT_EQ(Dv::dump(Dv::decl_of<DS::t_poly<Dv::P<0>, Dv::P<1>>>()),
            "Orvanex_api_common__Db_ser.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = { ops : ('_tyreg_poly_term, "
            "'_tyreg_poly_ty) Db_op.t_poly ca_ptr list }");
}

}  // namespace
