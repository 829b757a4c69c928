// Writing and reading back: random value trees, and the committed fixtures
// made by the independent writer in tests/tools/braxel_fixture.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/braxel/result.hpp"
#include "kit/braxel/sharing.hpp"
#include "kit/common/stack.hpp"
#include "tests/kit/braxel/encode_test_support.hpp"

namespace {

using namespace encode_support;
namespace D = orvanekit::braxel::Decode;
namespace U = orvanekit::braxel::Util;

// ---------------------------------------------------------------------------
// A generic value tree, written children first and in order.

struct Tree {
  // The order matters: Gen::tree pools every kind from Str onward, so reused subtrees are strings,
  // blobs or compounds, never the scalar leaves.
  enum class K { Null, Bool, Int, F32, F64, Str, Blob, Arr, Dict, Tag, Cstor, Ref };
  K k = K::Null;
  bool b = false;
  std::int64_t i = 0;  // integer, tag number, constructor index, ref target
  double f = 0;
  std::string s;
  std::vector<Tree> kids;  // items; dict: key, value, key, value ...

  // Floats compare by bit pattern, so NaNs with equal bits match and -0.0 differs from 0.0.
  // Children compare recursively through the vector's ==.
  bool operator==(const Tree& o) const {
    if (k != o.k || b != o.b || i != o.i || s != o.s || kids != o.kids) return false;
    return std::bit_cast<std::uint64_t>(f) == std::bit_cast<std::uint64_t>(o.f);
  }
};

Tree mk(Tree::K k, bool b = false, std::int64_t i = 0, double f = 0, std::string s = {}, std::vector<Tree> kids = {}) {
  Tree t;
  t.k = k;
  t.b = b;
  t.i = i;
  t.f = f;
  t.s = std::move(s);
  t.kids = std::move(kids);
  return t;
}
Tree null_() { return {}; }
Tree ref(std::int64_t target) { return mk(Tree::K::Ref, false, target); }
Tree boolean(bool b) { return mk(Tree::K::Bool, b); }
Tree integer(std::int64_t i) { return mk(Tree::K::Int, false, i); }
Tree f32(double x) { return mk(Tree::K::F32, false, 0, x); }
Tree f64(double x) { return mk(Tree::K::F64, false, 0, x); }
Tree str(std::string s) { return mk(Tree::K::Str, false, 0, 0, std::move(s)); }
Tree blob(std::string s) { return mk(Tree::K::Blob, false, 0, 0, std::move(s)); }
Tree arr(std::vector<Tree> xs) { return mk(Tree::K::Arr, false, 0, 0, {}, std::move(xs)); }
// The pairs are flattened into kids as key, value, key, value. write_tree_with, read_tree and
// tree_json all rely on that order.
Tree dict(std::vector<std::pair<Tree, Tree>> ps) {
  Tree t = mk(Tree::K::Dict);
  for (auto& [k, v] : ps) {
    t.kids.push_back(std::move(k));
    t.kids.push_back(std::move(v));
  }
  return t;
}
Tree tag(std::int64_t n, Tree x) { return mk(Tree::K::Tag, false, n, 0, {}, {std::move(x)}); }
Tree cstor(std::int64_t i, std::vector<Tree> args) { return mk(Tree::K::Cstor, false, i, 0, {}, std::move(args)); }

// Mixes the kind, i, s, the float's bits and b, then folds in each child in order. Trees equal
// under operator== have equal fields and float bits, so they hash alike, as the sharing cache
// needs.
std::size_t tree_hash(const Tree& t) {
  std::size_t h = static_cast<std::size_t>(t.k) * 1000003u ^ std::hash<std::int64_t>{}(t.i) ^
                  (std::hash<std::string>{}(t.s) << 1) ^ std::bit_cast<std::uint64_t>(t.f) ^ t.b;
  for (const Tree& c : t.kids) h = h * 31 + tree_hash(c);
  return h;
}

// Writes a tree; `self` writes the children (so that a cached writer can stand in).
I::t write_tree_with(E::t& e, const Tree& t, const E::writer<Tree>& self) {
  // Every child is written through self before the parent's header, so compound children end up
  // earlier in the buffer and come back as pointers.
  auto kids = [&] {
    std::vector<I::t> items;
    for (const Tree& c : t.kids) items.push_back(self(e, c));
    return items;
  };
  switch (t.k) {
    case Tree::K::Null: return I::null;
    case Tree::K::Bool: return I::bool_(t.b);
    case Tree::K::Int: return I::int_(t.i);
    case Tree::K::F32: return I::float32(t.f);
    case Tree::K::F64: return I::float_(t.f);
    case Tree::K::Str: return I::string(t.s);
    case Tree::K::Blob: return I::blob(t.s);
    case Tree::K::Ref: return I::ref_(t.i);
    // kids() runs to completion before E::array writes its header, giving the children-first order
    // the encoder requires.
    case Tree::K::Arr: return E::array(e, kids());
    case Tree::K::Dict: {
      std::vector<I::t> items = kids();
      std::vector<E::pair> pairs;
      // The flattened items are regrouped two at a time into key and value pairs.
      for (std::size_t j = 0; j + 1 < items.size(); j += 2) pairs.emplace_back(items[j], items[j + 1]);
      return E::dict_list(e, pairs);
    }
    // The tag's only child is written first; at(0) throws if a Tag tree has no child.
    case Tree::K::Tag: return E::tag(e, t.i, self(e, t.kids.at(0)));
    case Tree::K::Cstor: return E::cstor(e, t.i, kids());
  }
  // Reached only for a k outside the listed enumerators.
  return I::null;
}

const E::writer<Tree>& plain_writer() {
  // A function-local static lets the lambda reach itself through plain_writer(), so children
  // recurse with no cache.
  static const E::writer<Tree> w = [](E::t& e, const Tree& t) { return write_tree_with(e, t, plain_writer()); };
  return w;
}

// A writer that shares every repeated subtree.
struct Sharing_writer {
  E::writer<Tree> cell;
  Sharing_writer() {
    cell = [this](E::t& e, const Tree& t) { return write_tree_with(e, t, cell); };
    // add_cache_with is given cell itself, and cell's lambda calls cell for children, so nested
    // calls also go through what add_cache_with installs. Subtrees equal under operator== are then
    // bucketed by tree_hash. The lambda captures this, so the object is used where it was built.
    E::add_cache_with([](const Tree& a, const Tree& b) { return a == b; }, tree_hash, cell);
  }
};

// The default options finalize, so the result carries the trailer that decode_tree expects.
std::string encode_tree(const Tree& t) { return E::encode_to_string(plain_writer(), t); }

// Reads any value back into a tree (floats come back as 64-bit).
Tree read_tree(D::t& d, D::offset o) {
  orvanekit::common::Depth_guard guard;
  // The switch follows the order of the alternatives of D::value. Index 8 has no case here, so
  // like any unlisted index it is reported as a test failure.
  D::value v = D::read(d, o);
  auto items = [&](D::cursor c) {
    std::vector<Tree> out;
    while (c.num_items > 0) {
      // The item's offset is taken before consume moves the cursor on to the next item.
      D::offset io = c.off;
      D::Array_cursor::consume(c);
      out.push_back(read_tree(d, io));
    }
    return out;
  };
  switch (v.index()) {
    case 0: return null_();
    case 1: return boolean(true);
    case 2: return boolean(false);
    case 3: return integer(std::get<D::Int>(v).v);
    case 4: return f64(std::get<D::Float>(v).v);
    case 5: return str(std::string(std::get<D::String>(v).s.view()));
    case 6: return blob(std::string(std::get<D::Blob>(v).s.view()));
    // A ref is kept as its bare offset, not followed, so a ref tree reads back equal to the one
    // written.
    case 7: return ref(std::get<D::Ref>(v).off);
    case 9: return arr(items(std::get<D::Array>(v).c));
    case 10: {
      D::cursor c = std::get<D::Dict>(v).c;
      Tree t = mk(Tree::K::Dict);
      while (c.num_items > 0) {
        auto [ko, vo] = D::Dict_cursor::current(c);
        D::Dict_cursor::consume(c);
        t.kids.push_back(read_tree(d, ko));
        t.kids.push_back(read_tree(d, vo));
      }
      return t;
    }
    case 11: return tag(std::get<D::Tag>(v).tag, read_tree(d, std::get<D::Tag>(v).off));
    // Constructors with and without arguments both become Cstor trees, so cstor(i, {}) reads the
    // same in either form.
    case 12: return cstor(std::get<D::Cstor0>(v).idx, {});
    case 13: return cstor(std::get<D::CstorN>(v).idx, items(std::get<D::CstorN>(v).c));
    default: ADD_FAILURE() << "unexpected value " << D::show(v); return null_();
  }
}

Tree decode_tree(const std::string& bytes) { return D::decode_string(read_tree, bytes); }

// What reading gives back for a written tree: 32-bit floats are widened.
Tree as_read(const Tree& t) {
  // Rounding through float gives exactly the double that the reader widens a written 32-bit float
  // to. The walk is recursive, so nested floats are adjusted too.
  Tree r = t;
  if (t.k == Tree::K::F32) r = f64(static_cast<double>(static_cast<float>(t.f)));
  for (Tree& c : r.kids) c = as_read(c);
  return r;
}

// ---------------------------------------------------------------------------
// Random trees.

class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}

  Tree tree(int depth) {
    // Reuse an earlier subtree now and then, so that sharing has work to do.
    if (!pool_.empty() && pick(6) == 0) return pool_[pick(static_cast<int>(pool_.size()))];
    Tree t = fresh(depth);
    if (t.k >= Tree::K::Str) pool_.push_back(t);
    return t;
  }

 private:
  // Uniform over 0 to n - 1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::int64_t any_int() {
    static const std::int64_t edges[] = {0, 1, 14, 15, 16, 127, 128, 142, 143, -1, -15, -16, -17, 300, -300,
                                         std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()};
    // Half the time a listed value is used: these sit on the 14/15/16 nibble edge, the 142/143
    // one-byte varint edge and the int64 limits. Otherwise a random 64-bit word is shifted right
    // by 0 to 63 bits, which keeps the sign and varies the size.
    if (pick(2) == 0) return edges[pick(static_cast<int>(std::size(edges)))];
    return static_cast<std::int64_t>(rng_()) >> pick(64);
  }
  std::string bytes(int n) {
    std::string s;
    for (int j = 0; j < n; ++j) s += static_cast<char>(pick(256));
    return s;
  }
  int length() {
    // The lengths straddle the 14/15 escape in the header and the one- and two-byte varint
    // lengths.
    static const int lens[] = {0, 1, 2, 14, 15, 16, 20, 21, 40, 300};
    return lens[pick(static_cast<int>(std::size(lens)))];
  }
  // Usually 0 to 4 items, and 20 one time in ten.
  int count() { return pick(10) == 0 ? 20 : pick(5); }

  Tree fresh(int depth) {
    const int leaf_kinds = 7;
    // At depth 0, or once budget_ runs out, only the seven leaf kinds can be drawn. Otherwise 7
    // and 8 (an array, drawn twice as often), 9 dict, 10 tag and 11 constructor join them. budget_
    // is counted down on every call made with depth above 0, even when a leaf is then drawn.
    int k = depth <= 0 || --budget_ < 0 ? pick(leaf_kinds) : pick(leaf_kinds + 5);
    switch (k) {
      case 0: return null_();
      case 1: return boolean(pick(2) == 1);
      case 2: return integer(any_int());
      // Random bit patterns include NaNs, infinities and subnormals; the bitwise operator== lets
      // them be compared.
      case 3: return f64(std::bit_cast<double>(static_cast<std::uint64_t>(rng_())));
      // A random 32-bit pattern widened to double converts back to the same float, so F32 trees
      // round-trip exactly.
      case 4: return f32(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(rng_()))));
      case 5: return str(bytes(length()));
      case 6: return blob(bytes(length()));
      case 7:
      case 8: {
        std::vector<Tree> xs;
        for (int n = count(); n > 0; --n) xs.push_back(tree(depth - 1));
        return arr(std::move(xs));
      }
      case 9: {
        std::vector<std::pair<Tree, Tree>> ps;
        for (int n = count(); n > 0; --n) ps.emplace_back(tree(depth - 1), tree(depth - 1));
        return dict(std::move(ps));
      }
      // Masking keeps tag numbers between 0 and 65535 and never negative, which tag writing would
      // reject.
      case 10: return tag(any_int() & 0xFFFF, tree(depth - 1));
      default: {
        std::vector<Tree> xs;
        for (int n = pick(4); n > 0; --n) xs.push_back(tree(depth - 1));
        // Index 300 one time in three exercises the varint index; otherwise 0 to 19 crosses the 15
        // escape. Each constructor gets 0 to 3 arguments.
        return cstor(pick(3) == 0 ? 300 : pick(20), std::move(xs));
      }
    }
  }

  std::mt19937_64 rng_;
  std::vector<Tree> pool_;
  int budget_ = 3000;  // compounds per tree
};

TEST(BraxelRoundTrip, RandomTreesReadBackEqual) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    Gen g(seed);
    // Depths run from 1 to 5 across seeds. The shared encoding differs in bytes but must read back
    // to the same tree as the plain one.
    Tree t = g.tree(1 + static_cast<int>(seed % 5));
    const Tree want = as_read(t);

    std::string plain = encode_tree(t);
    ASSERT_EQ(decode_tree(plain), want) << "seed " << seed;

    Sharing_writer sw;
    std::string shared = E::encode_to_string(sw.cell, t);
    ASSERT_EQ(decode_tree(shared), want) << "seed " << seed << " (sharing)";
  }
}

// The reader hands back the very structs the writer took, printed alike;
// only a 4-byte float comes back widened.
TEST(BraxelRoundTrip, ImmediatesReadBackAsTheSameStructs) {
  // Returns the raw D::value, so the struct the reader built can be compared with the immediate
  // written.
  const auto read_top = [](D::t& d, D::offset o) { return D::read(d, o); };
  const I::t cases[] = {I::null,          I::bool_(true),  I::bool_(false), I::int_(-3),
                        I::int_(1LL << 40), I::float_(-2.5), I::float32(1.5), I::string("hi"),
                        I::blob(std::string("abc")), I::cstor0(20), I::ref_(0)};
  for (const I::t& imm : cases) {
    const auto write = [&](E::t& e, const I::t& v) {
      // A ref must point before itself, so the int 7 at offset 0 goes in first and ref_(0) then
      // names it. The returned immediate becomes the top.
      if (std::holds_alternative<I::Ref>(v)) E::write_immediate(e, I::int_(7));  // the ref's target
      return v;
    };
    const D::value back = D::decode_string(read_top, E::encode_to_string(write, imm));
    // 1.5 is exact in both widths, so the widened value prints like a 64-bit Float of 1.5.
    if (const auto* f = std::get_if<I::Float32>(&imm)) {
      EXPECT_EQ(D::show(back), I::show(I::float_(f->v)));
      continue;
    }
    EXPECT_EQ(D::show(back), I::show(imm));
    // For every other alternative the reader returns the same struct type, equal under I::equal to
    // what was written.
    std::visit(
        [&](const auto& x) {
          using S = std::decay_t<decltype(x)>;
          if constexpr (!std::is_same_v<S, I::Float32>) {
            ASSERT_TRUE(std::holds_alternative<S>(back)) << I::show(imm);
            EXPECT_TRUE(I::equal(imm, I::t{std::get<S>(back)})) << I::show(imm);
          }
        },
        imm);
  }
}

TEST(BraxelRoundTrip, FlushedOutputReadsBackEqual) {
  // The output is handed over in pieces while it is written; the pieces and
  // the finished tail make one buffer.
  struct Sink {
    std::string got;
    void output(const orvanekit::bytes::Bytes& b, std::int64_t s, std::int64_t n) {
      got.append(b.view().substr(static_cast<std::size_t>(s), static_cast<std::size_t>(n)));
    }
  };
  for (unsigned seed = 1; seed <= 100; ++seed) {
    Gen g(seed * 7919);
    Tree t = g.tree(4);
    Sink sink;
    // After each written node the coin decides, one time in three, whether to flush. The pieces
    // therefore break between arbitrary values.
    std::mt19937 coin(seed);
    E::writer<Tree> flushing;
    flushing = [&](E::t& e, const Tree& x) {
      I::t v = write_tree_with(e, x, flushing);
      if (coin() % 3 == 0) E::write_internal_data(e, sink);
      return v;
    };
    // With the cache, later pointers can name values already handed to the sink; this works
    // because offsets count the flushed bytes.
    E::add_cache_with([](const Tree& a, const Tree& b) { return a == b; }, tree_hash, flushing);
    E::t e = E::create(0);
    I::t top = flushing(e, t);
    // finalize_copy returns only the bytes since the last flush plus the trailer, so the sink's
    // bytes followed by the tail form the whole buffer.
    std::string tail = E::finalize_copy(e, top);
    EXPECT_EQ(decode_tree(sink.got + tail), as_read(t)) << "seed " << seed;
  }
}

TEST(BraxelRoundTrip, ResultsAndDeepNesting) {
  using R = U::result<Tree, std::string>;
  auto w = [](E::t& e, const R& r) {
    return U::to_braxel(plain_writer(), [](E::t&, const std::string& s) { return I::string(s); }, e, r);
  };
  Gen g(99);
  const Tree t = g.tree(3);
  // The result reader composes the tree reader with D::string; the tree comes back with widened
  // floats, hence as_read.
  R back = D::decode_string(U::of_braxel(read_tree, D::string), E::encode_to_string(w, R{U::Ok<Tree>{t}}));
  EXPECT_EQ(std::get<0>(back).value, as_read(t));
  back = D::decode_string(U::of_braxel(read_tree, D::string), E::encode_to_string(w, R{U::Error<std::string>{"no"}}));
  EXPECT_EQ(std::get<1>(back).value, "no");

  Tree deep = integer(1);
  // This nests 2000 levels, alternating one-item arrays and two-argument constructors. read_tree
  // recurses once per level under its Depth_guard. The tree has no floats, so it compares without
  // as_read.
  for (int j = 0; j < 2000; ++j) deep = j % 2 ? arr({deep}) : cstor(j % 30, {deep, null_()});
  EXPECT_EQ(decode_tree(encode_tree(deep)), deep);
}

// ---------------------------------------------------------------------------
// Committed fixtures.

std::filesystem::path fixture_dir() {
  // The environment variable, when set, takes precedence over the compiled-in ORVANEX_SOURCE_DIR.
  const char* env = std::getenv("ORVANEX_SOURCE_DIR");
  std::filesystem::path root = env != nullptr ? env : ORVANEX_SOURCE_DIR;
  return root / "tests" / "fixtures" / "braxel";
}

std::string read_file(const std::filesystem::path& p) {
  // A file that cannot be opened gives an empty string, which callers assert against before
  // comparing.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The trees of the fixtures written from a plain value tree.
std::map<std::string, Tree> fixture_trees() {
  // Each key names a .bin file in the fixture directory that the independent writer made from the
  // same tree.
  std::map<std::string, Tree> m;
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  const double inf = std::numeric_limits<double>::infinity();
  m["integers"] = arr({integer(0), integer(14), integer(15), integer(16), integer(300), integer(i64max),
                       integer(-1), integer(-15), integer(-16), integer(-17), integer(i64min)});
  m["specials"] = arr({boolean(false), boolean(true), null_()});
  m["floats"] = arr({f64(1.5), f32(1.5), f64(-0.0), f64(inf), f64(-inf),
                     f64(std::bit_cast<double>(std::uint64_t{0x7FF8000000000000})), f64(1e300), f64(5e-324),
                     f32(-0.25), f32(3.0e38)});
  std::string all_bytes;
  for (int j = 0; j < 256; ++j) all_bytes += static_cast<char>(j);
  m["strings"] = arr({str(""), str("hi"), str(std::string(14, 'x')), str(std::string(15, 'y')),
                      str(std::string(20, 'z')), str(std::string(300, 'w')), str("caf\xc3\xa9 \xe2\x98\x83"), blob(""),
                      blob("\x01\x02\x03"), blob(all_bytes)});
  m["array_simple"] = arr({integer(5), str("hi")});
  m["dict"] = dict({{str("a"), integer(1)}, {str("b"), boolean(false)}});
  m["tag"] = tag(3, str("x"));
  m["cstors"] = arr({cstor(2, {}), cstor(1, {integer(7)}), cstor(0, {boolean(true), null_()}),
                     cstor(20, {integer(1), integer(2)}), cstor(15, {}), cstor(300, {str("a")}),
                     cstor(3, {arr({integer(1), arr({integer(2), arr({integer(3)})})}), dict({})})});
  m["top_int"] = integer(5);
  m["top_string"] = str("top");
  // These match the DistanceLimit cases: a trailer distance of 250 fits in one byte, while 251
  // needs a pointer to the top first.
  m["trailer_250"] = arr({blob(std::string(247, '\xab'))});
  m["trailer_251"] = arr({blob(std::string(248, '\xcd'))});

  Tree deep = str("bottom");
  for (int j = 0; j < 40; ++j) deep = j % 2 ? cstor(j % 3, {deep}) : arr({integer(j), deep});
  std::vector<Tree> longl, tags, variants, blobs;
  // The integers land between -50000 and 50002, mixing signs and varint lengths.
  for (int j = 0; j < 1000; ++j) longl.push_back(integer((j * 7919) % 100003 - 50000));
  for (int j = 0; j < 20; ++j) tags.push_back(tag(j, arr({integer(j), str(std::to_string(j))})));
  for (int j = 0; j < 40; ++j) {
    std::vector<Tree> args;
    for (int a = 0; a < j % 4; ++a) args.push_back(integer(a));
    variants.push_back(cstor(j, args));
  }
  for (int j = 0; j < 40; j += 7) blobs.push_back(blob(all_bytes.substr(0, static_cast<std::size_t>(j))));
  std::vector<std::pair<Tree, Tree>> nested;
  for (int j = 0; j < 18; ++j) nested.emplace_back(str(std::to_string(j)), dict({{integer(j), null_()}}));
  m["mixed_tree"] = dict({{str("numbers"), arr(longl)},
                          {str("deep"), deep},
                          {str("tags"), arr(tags)},
                          {str("variants"), arr(variants)},
                          {str("floats"), arr({f32(0.5), f64(2.25), f64(-1e-10)})},
                          {str("blobs"), arr(blobs)},
                          {str("nested_dict"), dict(nested)},
                          {str("flags"), arr({boolean(true), boolean(false), null_()})}});
  return m;
}

// The fixtures written with the encoder's primitives.
std::map<std::string, std::function<std::string()>> fixture_writers() {
  std::map<std::string, std::function<std::string()>> m;
  m["record_nested"] = [] {
    E::t e = E::create();
    I::t inner = E::array(e, {I::int_(1), I::int_(2)});
    return E::finalize_copy(e, E::array(e, {I::string("x"), inner}));
  };
  auto result = [](auto r) {
    E::t e = E::create();
    return E::finalize_copy(e, r(e));
  };
  m["result_ok"] = [=] { return result([](E::t& e) { return E::cstor(e, 0, {I::int_(7)}); }); };
  m["result_error"] = [=] { return result([](E::t& e) { return E::cstor(e, 1, {I::string("e")}); }); };
  m["result_ok_compound"] = [=] {
    return result([](E::t& e) { return E::cstor(e, 0, {E::array(e, {I::int_(1)})}); });
  };
  m["sharing_record"] = [] {
    E::writer<std::int64_t> rec = [](E::t& e, const std::int64_t& x) { return E::array(e, {I::int_(x)}); };
    // With the cache, the second rec(e, 1) reuses the first array, yet both read back as [1], as
    // ContentsOfTheHandWrittenOnes checks.
    E::add_cache(rec);
    E::t e = E::create();
    I::t a = rec(e, 1);
    I::t b = rec(e, 1);
    return E::finalize_copy(e, E::array(e, {a, b}));
  };
  for (int n : {20, 21}) {
    // The two fixtures differ only in string length; both must match the independent writer byte
    // for byte.
    m["sharing_string" + std::to_string(n)] = [n] {
      E::writer<std::string> w = [](E::t&, const std::string& s) { return I::string(s); };
      E::add_cache(w);
      E::t e = E::create();
      const std::string s(static_cast<std::size_t>(n), 's');
      I::t a = w(e, s);
      I::t b = w(e, s);
      return E::finalize_copy(e, E::array(e, {a, b}));
    };
  }
  m["refs"] = [] {
    E::t e = E::create();
    I::t target = E::array(e, {I::int_(1), I::int_(2)});
    // The target array "62 11 12" takes offsets 0 to 2, so the string starts at 3. The refs
    // therefore read back as ref(0) and ref(3).
    D::offset s_at = E::write_immediate(e, I::string("alone"));
    return E::finalize_copy(
        e, E::array(e, {I::ref_(std::get<I::Pointer>(target).off), target, I::ref_(s_at), I::int_(3)}));
  };
  m["pointer_chain"] = [] {
    E::t e = E::create();
    I::t d = E::dict_list(e, {{I::string("k"), I::string("v")}});
    // Writing the compound's pointer immediate adds a pointer byte and returns its offset. p2 then
    // points at that pointer, and the top points at p2, so reading follows two pointers to the
    // dict.
    D::offset p1 = E::write_immediate(e, d);
    D::offset p2 = E::write_immediate(e, I::pointer(p1));
    return E::finalize_copy(e, I::pointer(p2));
  };
  return m;
}

TEST(BraxelFixtures, EveryCommittedFixtureDecodes) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixture_dir())) {
    if (entry.path().extension() != ".bin") continue;
    ++n;
    const std::string bytes = read_file(entry.path());
    EXPECT_NO_THROW(decode_tree(bytes)) << entry.path().filename();
  }
  // Without this check an empty or missing directory would pass with no files read.
  EXPECT_GT(n, 0);
}

TEST(BraxelFixtures, OurWriterMatchesTheIndependentOne) {
  for (const auto& [name, t] : fixture_trees()) {
    const std::string file = read_file(fixture_dir() / (name + ".bin"));
    ASSERT_FALSE(file.empty()) << name;
    // Comparing hex text makes a mismatch show as a readable byte diff.
    EXPECT_EQ(hex(encode_tree(t)), hex(file)) << name;
    EXPECT_EQ(decode_tree(file), as_read(t)) << name;
  }
  for (const auto& [name, w] : fixture_writers()) {
    const std::string file = read_file(fixture_dir() / (name + ".bin"));
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_EQ(hex(w()), hex(file)) << name;
  }
}

TEST(BraxelFixtures, ContentsOfTheHandWrittenOnes) {
  auto at = [](const std::string& name) { return decode_tree(read_file(fixture_dir() / (name + ".bin"))); };
  EXPECT_EQ(at("record_nested"), arr({str("x"), arr({integer(1), integer(2)})}));
  EXPECT_EQ(at("sharing_record"), arr({arr({integer(1)}), arr({integer(1)})}));
  EXPECT_EQ(at("sharing_string21"), arr({str(std::string(21, 's')), str(std::string(21, 's'))}));
  EXPECT_EQ(at("pointer_chain"), dict({{str("k"), str("v")}}));
  EXPECT_EQ(at("refs"), arr({ref(0), arr({integer(1), integer(2)}),
                             ref(3), integer(3)}));
  EXPECT_EQ(at("result_ok_compound"), cstor(0, {arr({integer(1)})}));
}

// The tree in the JSON form the independent writer reads.
void tree_json(const Tree& t, std::string& out) {
  // Writes the format that the Python tool's --json-trees mode reads. Floats go as raw hex bits,
  // the F32 case narrowed to float first, so no decimal rounding enters. Strings and blobs go as
  // hex.
  auto hexs = [](const std::string& b) {
    std::string h;
    char buf[3];
    for (unsigned char c : b) {
      std::snprintf(buf, sizeof buf, "%02x", c);
      h += buf;
    }
    return h;
  };
  auto kids = [&] {
    out += '[';
    for (std::size_t j = 0; j < t.kids.size(); ++j) {
      if (j > 0) out += ',';
      tree_json(t.kids[j], out);
    }
    out += ']';
  };
  char buf[32];
  switch (t.k) {
    case Tree::K::Null: out += "[\"null\"]"; break;
    case Tree::K::Bool: out += t.b ? "[\"bool\",true]" : "[\"bool\",false]"; break;
    case Tree::K::Int: out += "[\"int\"," + std::to_string(t.i) + "]"; break;
    case Tree::K::F64:
      std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(t.f)));
      out += "[\"f64\",\"" + std::string(buf) + "\"]";
      break;
    case Tree::K::F32:
      std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(static_cast<float>(t.f))));
      out += "[\"f32\",\"" + std::string(buf) + "\"]";
      break;
    case Tree::K::Str: out += "[\"str\",\"" + hexs(t.s) + "\"]"; break;
    case Tree::K::Blob: out += "[\"blob\",\"" + hexs(t.s) + "\"]"; break;
    case Tree::K::Arr: out += "[\"arr\","; kids(); out += "]"; break;
    case Tree::K::Dict: out += "[\"dict\","; kids(); out += "]"; break;
    case Tree::K::Tag:
      out += "[\"tag\"," + std::to_string(t.i) + ",";
      tree_json(t.kids.at(0), out);
      out += "]";
      break;
    case Tree::K::Cstor: out += "[\"cstor\"," + std::to_string(t.i) + ","; kids(); out += "]"; break;
    // Gen never draws a Ref, so random trees do not reach this case.
    case Tree::K::Ref: ADD_FAILURE() << "refs have no JSON form"; break;
  }
}

// command -v exits with 0 only when python3 is found on the path.
bool have_python() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

std::filesystem::path fixture_tool() {
  // The tool lives in tests/tools, two levels above tests/fixtures/braxel.
  return fixture_dir().parent_path().parent_path() / "tools" / "braxel_fixture.py";
}

TEST(BraxelFixtures, RandomTreesWrittenAlikeByBothWriters) {
  if (!have_python()) GTEST_SKIP() << "python3 not available";
  std::vector<std::string> want;
  std::string lines;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    Gen g(seed * 31 + 5);
    Tree t = g.tree(1 + static_cast<int>(seed % 4));
    // Each tree gives two input lines, plain then shared, and want keeps the expected hex without
    // spaces in the same order. The output is compared line by line, so j / 2 is the tree and j %
    // 2 the mode.
    for (bool shared : {false, true}) {
      lines += shared ? "{\"shared\": true, \"tree\": " : "{\"shared\": false, \"tree\": ";
      tree_json(t, lines);
      lines += "}\n";
      Sharing_writer sw;
      std::string bytes = shared ? E::encode_to_string(sw.cell, t) : encode_tree(t);
      std::string h = hex(bytes);
      h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
      want.push_back(h);
    }
  }
  const auto dir = std::filesystem::temp_directory_path();
  // The process id in the file names keeps concurrent runs from using the same files.
  const std::string stem = "braxel_trees_" + std::to_string(::getpid());
  const auto in = dir / (stem + ".jsonl"), out = dir / (stem + ".hex");
  {
    // The stream closes at the end of this block, so all lines are on disk before the tool reads
    // them.
    std::ofstream f(in, std::ios::binary);
    f << lines;
  }
  const std::string cmd = "python3 '" + fixture_tool().string() + "' --json-trees < '" + in.string() + "' > '" +
                          out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream got(out);
  std::string line;
  std::size_t j = 0;
  while (std::getline(got, line)) {
    ASSERT_LT(j, want.size());
    EXPECT_EQ(line, want[j]) << "tree " << j / 2 << (j % 2 ? " (shared)" : "");
    ++j;
  }
  // This catches a tool that printed fewer lines than trees were sent.
  EXPECT_EQ(j, want.size());
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}

TEST(BraxelFixtures, IndependentWriterIsUpToDate) {
  if (!have_python()) GTEST_SKIP() << "python3 not available";
  const std::string base = "python3 '" + fixture_tool().string() + "'";
  // --selftest runs the tool's own checks, and --check compares its output with the committed
  // fixtures; each must exit with status 0.
  EXPECT_EQ(std::system((base + " --selftest").c_str()), 0);
  EXPECT_EQ(std::system((base + " --check --out '" + fixture_dir().string() + "'").c_str()), 0);
}

}  // namespace
