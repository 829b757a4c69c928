// The fast term reader against its plain twin (`Term::Reference`) on every MIR
// fixture, on each of them with every byte flipped and cut short at every
// length, and on long chains: the same printed value, failure text, work
// charged and decode cache entries (tests/support/mir_differential.hpp).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "kit/common/stack.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/support/mir_differential.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace mir_test;
namespace M = orvanex::api::mir;
namespace Diff = mir_differential;
using ReaderDifferential = mir_test::Mir_suite;

std::string fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/mir/" + name + ".bin"); }

template <class R, class S>
Diff::Read printing(R read, S show) {
  return [read, show](D::t& d, D::offset o) { return show(read(d, o)); };
}

struct Case {
  const char* fixture;
  Diff::Read read;
};

std::vector<Case> cases() {
  const Diff::Read term = printing(Tm::of_braxel, Tm::show);
  return {
      {"term_list3", term},
      {"term_list_anchored", term},
      {"term_map", term},
      {"term_chains", term},
      {"model", printing(M::Model::of_braxel, M::Model::show)},
      {"model_empty", printing(M::Model::of_braxel, M::Model::show)},
      {"fun_decomp", printing(M::Fun_decomp::of_braxel, M::Fun_decomp::show)},
      {"decl_ty", printing(M::Decl::of_braxel, M::Decl::show)},
  };
}

TEST_F(ReaderDifferential, EveryFixture) {
  for (const Case& c : cases()) {
    const std::string bytes = fixture(c.fixture);
    const Diff::Outcome r = Diff::run(bytes, Tm::create(), true, c.read, {});
    EXPECT_EQ(r.error, "") << c.fixture;
    EXPECT_EQ(Diff::check(bytes, c.read), "") << c.fixture;
  }
}

TEST_F(ReaderDifferential, EveryByteFlipped) {
  const unsigned char flips[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xff};
  for (const Case& c : cases()) {
    const std::string bytes = fixture(c.fixture);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (unsigned char x : flips) {
        std::string s = bytes;
        s[at] = static_cast<char>(static_cast<unsigned char>(s[at]) ^ x);
        const std::string diff = Diff::check(s, c.read);
        EXPECT_EQ(diff, "") << c.fixture << " byte " << at << " ^ " << int(x);
        if (!diff.empty()) return;
      }
    }
  }
}

TEST_F(ReaderDifferential, EveryTruncation) {
  for (const Case& c : cases()) {
    const std::string bytes = fixture(c.fixture);
    for (std::size_t n = 1; n < bytes.size(); ++n) {
      const std::string diff = Diff::check(bytes.substr(0, n), c.read);
      EXPECT_EQ(diff, "") << c.fixture << " cut to " << n << " bytes";
      if (!diff.empty()) return;
    }
  }
}

// Every fixture under every work budget up to what reading it takes: the
// budget runs out at each charge in turn, so the fast reader must charge in
// the reference's order, leaving the same cache behind.
TEST_F(ReaderDifferential, EveryBudget) {
  for (const Case& c : cases()) {
    const std::string bytes = fixture(c.fixture);
    D::Options unlimited;
    unlimited.work_per_byte = 0;
    const Diff::Outcome whole = Diff::run(bytes, Tm::create(), true, c.read, unlimited);
    ASSERT_EQ(whole.error, "") << c.fixture;
    const std::int64_t needed = unlimited.work_base - whole.work_left;
    for (std::int64_t w = 0; w <= needed; ++w) {
      D::Options opts;
      opts.work_base = w;
      opts.work_per_byte = 0;
      const std::string diff = Diff::check(bytes, c.read, opts);
      EXPECT_EQ(diff, "") << c.fixture << " with a budget of " << w;
      if (!diff.empty()) return;
    }
  }
}

// A `Map.add'` chain of `cells` cells over `Map.const 0`, the i-th cell from
// the bottom adding key(i) and -i.
template <class Key>
Tm::t map_chain(Tm::state& st, int cells, Key key) {
  const Ty::t int_ = tcon(st.ty_st, "int");
  const Ty::t map_ty = tcon(st.ty_st, "Map.t", {int_, int_});
  auto sym_term = [&](const char* name) {
    return Tm::make(st, Tm::V::view{Tm::V::Sym{sym(uid(name), map_ty)}}, map_ty);
  };
  Tm::t m = Tm::make(st, Tm::V::view{Tm::V::Apply{sym_term("Map.const"), {zconst(st, 0, int_)}}}, map_ty);
  const Tm::t add = sym_term("Map.add'");
  for (int i = 1; i <= cells; ++i)
    m = Tm::make(st, Tm::V::view{Tm::V::Apply{add, {m, zconst(st, key(i), int_), zconst(st, -i, int_)}}}, map_ty);
  return m;
}

// Chains long enough for the list reader's batches and for cells new to the
// table all the way up, of equal and of distinct elements, with a shared
// tail; read on the large stack, which the reference reader needs.
TEST_F(ReaderDifferential, LongChains) {
  orvanekit::common::run_with_large_stack([] {
    Tm::state st = Tm::create();
    const Ty::t int_ = tcon(st.ty_st, "int");
    const Ty::t list_ty = tcon(st.ty_st, "list", {int_});
    auto list = [&](int n, bool equal_elements, Tm::t tail) {
      for (int i = n; i > 0; --i)
        tail = construct(st, uid("::"), {zconst(st, equal_elements ? 7 : i, int_), tail}, list_ty);
      return tail;
    };
    const Tm::t m = map_chain(st, 6000, [](int i) { return i % 50; });
    const Tm::t nil = construct(st, uid("[]"), {}, list_ty);
    const Tm::t distinct = list(9000, false, nil);
    const Tm::t all = tuple(st, {list(9000, true, nil), distinct, list(3, true, distinct), m}, int_);
    const std::string bytes = E::encode_to_string([](E::t& e, const Tm::t& y) { return Tm::to_braxel(e, y); }, all);
    EXPECT_EQ(Diff::check(bytes, printing(Tm::of_braxel, [](const Tm::t& x) { return std::to_string(Tm::hash(x)); })),
              "");
  });
}

// Chains long enough for the chain readers to keep their types at hand, with
// elements of one type and of more types than are kept, a map's cells, and a
// chain inside another's element: every byte flipped, every truncation and
// every budget, as for the fixtures.
TEST_F(ReaderDifferential, ChainsThatKeepTheirTypes) {
  orvanekit::common::run_with_large_stack([] {
    Tm::state st = Tm::create();
    const Ty::t int_ = tcon(st.ty_st, "int");
    const Ty::t list_ty = tcon(st.ty_st, "list", {int_});
    std::vector<Ty::t> types;
    for (const char* name : {"int", "bool", "t1", "t2", "t3", "t4"}) types.push_back(tcon(st.ty_st, name));
    const Tm::t nil = construct(st, uid("[]"), {}, list_ty);
    auto list = [&](int n, bool many_types, Tm::t tail) {
      for (int i = n; i > 0; --i) {
        const Ty::t& ty = many_types ? types[static_cast<std::size_t>(i) % types.size()] : int_;
        tail = construct(st, uid("::"), {zconst(st, i, ty), tail}, list_ty);
      }
      return tail;
    };
    const Tm::t m = map_chain(st, 17, [](int i) { return i; });
    Tm::t outer = nil;
    for (int i = 0; i < 18; ++i)
      outer = construct(st, uid("::"), {i == 9 ? list(17, false, nil) : zconst(st, i, int_), outer}, list_ty);
    const Tm::t all = tuple(st, {list(17, false, nil), list(17, true, nil), m, outer}, int_);
    const std::string bytes = E::encode_to_string([](E::t& e, const Tm::t& y) { return Tm::to_braxel(e, y); }, all);
    const Diff::Read read = printing(Tm::of_braxel, Tm::show);
    ASSERT_EQ(Diff::check(bytes, read), "");
    // Every byte flipped once, its lowest bit or all of them by turns (a
    // pointer to its neighbour, or another kind of item altogether).
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const unsigned char x = at % 2 == 0 ? 0x01 : 0xff;
      std::string flipped = bytes;
      flipped[at] = static_cast<char>(static_cast<unsigned char>(flipped[at]) ^ x);
      ASSERT_EQ(Diff::check(flipped, read), "") << "byte " << at << " ^ " << int(x);
    }
    for (std::size_t n = 1; n < bytes.size(); ++n) ASSERT_EQ(Diff::check(bytes.substr(0, n), read), "") << n;
    D::Options unlimited;
    unlimited.work_per_byte = 0;
    const Diff::Outcome whole = Diff::run(bytes, Tm::create(), true, read, unlimited);
    ASSERT_EQ(whole.error, "");
    const std::int64_t needed = unlimited.work_base - whole.work_left;
    for (std::int64_t w = 0; w <= needed; ++w) {
      D::Options opts;
      opts.work_base = w;
      opts.work_per_byte = 0;
      ASSERT_EQ(Diff::check(bytes, read, opts), "") << "a budget of " << w;
    }
  });
}

}  // namespace
