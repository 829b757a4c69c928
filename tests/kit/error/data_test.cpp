/*
 * Tests a process-wide registry of named, typed error fields and the maps that bind those fields
 * to values. int_field and string_field register a name together with a Braxel writer, a reader
 * and a printer. first() and second() make their fields once, because a second registration of the
 * same name throws. The tests cover lookup by name, iteration order, adding to maps without
 * changing the old ones, Braxel round trips and refusals, and registration from several threads at
 * once.
 */
#include "kit/error/data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace Data = orvanekit::error::Data;
namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;
namespace pp = orvanekit::pp;
namespace oc = orvanekit::common;

namespace {

// Each call registers a new field. The printer wraps the value in angle brackets so the printed
// map shows which field produced each part; string_field uses square brackets for the same reason.
Data::field<std::int64_t> int_field(std::string name) {
  return Data::make<std::int64_t>(
      std::move(name), [](E::t&, const std::int64_t& v) { return Imm::int_(v); },
      [](D::t& d, D::offset o) { return D::int64(d, o); },
      [](pp::Formatter& f, const std::int64_t& v) { f.printf("<%d>", v); });
}

Data::field<std::string> string_field(std::string name) {
  return Data::make<std::string>(
      std::move(name), [](E::t&, const std::string& v) { return Imm::string(v); },
      [](D::t& d, D::offset o) { return D::string(d, o); },
      [](pp::Formatter& f, const std::string& v) { f.printf("[%s]", v); });
}

// Both fields are made once for the whole process: names are registered for good.
const Data::field<std::int64_t>& first() {
  // The function-local static makes the registration run on the first call only. Calling int_field
  // again with this name would throw Assert_failure, as FieldsAreRegisteredOnce checks.
  static auto f = int_field("data_test.first");
  return f;
}
const Data::field<std::string>& second() {
  static auto f = string_field("data_test.second");
  return f;
}

std::string printed(const Data::t& m) {
  pp::Formatter f;
  Data::pp_data(f, m);
  return f.take_contents();
}

// The map is written as a Braxel dict whose keys are field names, as the dict_of documents in the
// Braxel test show.
std::string bytes_of(const Data::t& m) { return E::encode_to_string(Data::to_braxel, m); }

// Returns the codec error text for the given bytes; the tests here read "<no error>" as success.
std::string decode_error(const std::string& bytes) {
  return orvanex_test::codec_error([&] { D::decode_string(Data::of_braxel, bytes); });
}

}  // namespace

TEST(Data, FieldsAreRegisteredOnce) {
  auto a = first();
  auto b = second();
  // Ids follow creation order: first() is made before second() in this test, so its id is lower.
  EXPECT_LT(a.id(), b.id());
  ASSERT_TRUE(Data::find("data_test.first").has_value());
  EXPECT_EQ(*Data::find("data_test.first"), a.as_any());
  EXPECT_FALSE(Data::find("data_test.never").has_value());
  // A duplicate name throws, and the next line checks that the name still finds the field
  // registered first.
  EXPECT_THROW(int_field("data_test.first"), oc::Assert_failure);
  EXPECT_EQ(*Data::find("data_test.first"), a.as_any());
}

TEST(Data, MapsFollowFieldCreationOrder) {
  auto a = first();
  auto b = second();
  // b is added before a, yet iteration lists first then second, so order follows field creation
  // and not insertion.
  Data::t m = Data::add(a, std::int64_t{7}, Data::add(b, std::string("x"), Data::empty()));
  std::vector<std::string> names;
  Data::iter(m, [&](const Data::binding& bd) { names.push_back(bd.fld->name()); });
  EXPECT_EQ(names, (std::vector<std::string>{"data_test.first", "data_test.second"}));
  EXPECT_EQ(printed(m), "<7>[x]");
  // Data::pp(a) returns the field's own printer, here printing 3 as "<3>".
  EXPECT_EQ(pp::show(Data::pp(a), std::int64_t{3}), "<3>");
  EXPECT_EQ(Data::get(a, m), std::optional<std::int64_t>(7));
  // Adding gives a new map; the old one is unchanged.
  Data::t m2 = Data::add(a, std::int64_t{8}, m);
  EXPECT_EQ(Data::get(a, m2), std::optional<std::int64_t>(8));
  EXPECT_EQ(Data::get(a, m), std::optional<std::int64_t>(7));
  EXPECT_FALSE(Data::get(a, Data::empty()).has_value());
  EXPECT_TRUE(Data::is_empty(Data::empty()));
  // When of_iter is given the same field twice, the later pair wins: 1 then 2 leaves 2.
  Data::t later = Data::of_iter({{a.as_any(), std::int64_t{1}}, {a.as_any(), std::int64_t{2}}});
  EXPECT_EQ(Data::get(a, later), std::optional<std::int64_t>(2));
}

TEST(Data, Braxel) {
  auto a = first();
  auto b = second();
  // The empty map is a dict of zero pairs.
  EXPECT_EQ(bytes_of(Data::empty()), std::string("\x70\x00", 2));
  EXPECT_TRUE(Data::is_empty(D::decode_string(Data::of_braxel, bytes_of(Data::empty()))));

  Data::t m = Data::add(b, std::string("long enough to matter"), Data::add(a, std::int64_t{-5}, Data::empty()));
  Data::t back = D::decode_string(Data::of_braxel, bytes_of(m));
  EXPECT_EQ(printed(back), "<-5>[long enough to matter]");

  // Builds the bytes of a dict from pairs that were already encoded, so tests can write names and
  // values the typed writers would never produce.
  auto dict_of = [](std::vector<E::pair> pairs) {
    return E::encode_to_string([&](E::t& e, int) { return E::dict_list(e, pairs); }, 0);
  };
  // The later pair of a field named twice wins.
  Data::t twice = D::decode_string(
      Data::of_braxel, dict_of({{Imm::string("data_test.first"), Imm::int_(1)},
                                {Imm::string("data_test.first"), Imm::int_(2)}}));
  EXPECT_EQ(Data::get(a, twice), std::optional<std::int64_t>(2));
  // An unknown name fails even when every other pair is valid.
  EXPECT_EQ(decode_error(dict_of({{Imm::string("no \"such\" field"), Imm::int_(1)},
                                  {Imm::string("data_test.first"), Imm::int_(2)}})),
            "cannot find error field named \"no \\\"such\\\" field\"");
  // A value of the wrong type fails in the field's reader. Only the prefix is compared because the
  // message continues past it.
  EXPECT_EQ(decode_error(dict_of({{Imm::string("data_test.first"), Imm::string("x")}})).rfind(
                "Braxel: decode: expected integer", 0),
            0u);
  // A top-level value that is not a dict is refused at offset 0.
  EXPECT_EQ(decode_error(E::encode_to_string([](E::t& e, int) { return E::array(e, {}); }, 0)),
            "Braxel: decode: expected dict at offset=0x0");
}

TEST(Data, ConcurrentRegistrations) {
  constexpr int n = 8;
  std::vector<std::thread> threads;
  // Counts the threads whose registration of the shared name did not throw. With eight threads
  // racing, exactly one may succeed.
  std::atomic<int> same_name_wins{0};
  std::vector<std::int64_t> ids(n);
  for (int i = 0; i < n; ++i) {
    threads.emplace_back([i, &same_name_wins, &ids] {
      // Each thread writes only its own slot of ids, so join is the only synchronisation needed
      // before reading them.
      ids[static_cast<std::size_t>(i)] = int_field("data_test.concurrent." + std::to_string(i)).id();
      try {
        int_field("data_test.contended");
        ++same_name_wins;
      } catch (const oc::Assert_failure&) {
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(same_name_wins.load(), 1);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(Data::find("data_test.concurrent." + std::to_string(i)).has_value());
  std::sort(ids.begin(), ids.end());
  // After sorting, adjacent_find finds no equal neighbours, which shows that all eight concurrent
  // ids are distinct.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}
