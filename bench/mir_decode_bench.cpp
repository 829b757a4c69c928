// Decoding MIR payloads as the intake does (fresh term and type states on the
// decoder, on the large-stack worker): a list of 1,000,000 integers and a
// function decomposition of 100,000 regions.  Peak resident memory is
// reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

#include "api/base/const.hpp"
#include "api/mir/applied_symbol.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/mir.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/stack.hpp"

namespace {

namespace Ty = orvanex::api::mir::Type;
namespace Tm = orvanex::api::mir::Term;
namespace Fd = orvanex::api::mir::Fun_decomp;
namespace TV = orvanex::api::Ty_view;
namespace Cm = orvanex::api::common;
namespace Uid = orvanex::api::Uid;
namespace Cst = orvanex::api::Const;
namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;

// Makes a constructor type named `name` over `args` in `st`; with no args it is a plain type such
// as int.
Ty::t tcon(const Ty::state& st, const char* name, std::vector<Ty::t> args = {}) {
  return Ty::make(st, Ty::view{TV::Constr<Ty::unit, Ty::var, Ty::t>{Uid::persistent(name), std::move(args)}});
}
// Makes an applied symbol whose schema body and applied type are both `ty`, with the remaining
// lists empty; the list constructors, `<=` and the model constant all use it.
Cm::Applied_symbol::t_poly<Ty::t> sym(const Uid::t& id, const Ty::t& ty) {
  return {Cm::Typed_symbol::t_poly<Ty::t>{id, Cm::Type_schema::t_poly<Ty::t>{{}, ty}}, {}, ty};
}
// Makes the integer constant `n`, held as a GMP integer, as a term of type `ty`.
Tm::t zconst(const Tm::state& st, long n, const Ty::t& ty) {
  return Tm::make(st, Tm::V::view{Tm::V::Const{Cst::t{Cst::Const_z{mpz_class(n)}}}}, ty);
}

// A list of n integers written cell by cell, each cell's symbol and type
// pointing at one shared copy, as our writer's sharing caches leave them.
std::string make_list_bytes(int n) {
  namespace I = orvanekit::braxel::Immediate;
  namespace As = orvanex::api::mir::Applied_symbol;
  using Imm = I::t;
  orvanex::api::mir::init();
  Ty::t int_ = tcon(Ty::dummy, "int");
  Ty::t list_ty = tcon(Ty::dummy, "list", {int_});
  return E::encode_to_string(
      [&](E::t& e, int count) {
        // These types and symbols are encoded once, before the loop, so every cell below refers to
        // the same immediates instead of writing its own copy.
        Imm int_i = Ty::to_braxel(e, int_);
        Imm list_i = Ty::to_braxel(e, list_ty);
        Imm cons = As::to_braxel(e, sym(Uid::persistent("::"), list_ty));
        Imm nil = As::to_braxel(e, sym(Uid::persistent("[]"), list_ty));
        Imm no_args = E::array(e, {});
        // Uses the same constructor tag, 5, as the cons cells below, with the nil symbol and an
        // empty argument array.
        Imm nil_view = E::cstor(e, 5, {nil, no_args, I::null});
        // Each term is written as the triple (view, type, null); heads and cells use the same
        // shape.
        Imm tail = E::array(e, {nil_view, list_i, I::null});
        // Counting down and wrapping `tail` each time leaves 1 at the front: for count 3, the
        // cells for 3, then 2, then 1 give the list [1; 2; 3].
        for (int i = count; i > 0; --i) {
          Imm c = Cst::to_braxel(e, Cst::t{Cst::Const_z{mpz_class(i)}});
          Imm head_view = E::cstor(e, 0, {c});
          Imm head = E::array(e, {head_view, int_i, I::null});
          Imm args = E::array(e, {head, tail});
          Imm view = E::cstor(e, 5, {cons, args, I::null});
          tail = E::array(e, {view, list_i, I::null});
        }
        // The cell written last is the list's head and becomes the payload's entry point.
        return tail;
      },
      n);
}

const std::string& list_bytes(int n) {
  // Keeps one encoding per length, so the slow build happens once for each benchmark argument and
  // outside the timed loop.
  static std::map<int, std::string> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, make_list_bytes(n)).first;
  return it->second;
}

const std::string& decomp_bytes() {
  // A function-local static: the decomposition is built and encoded on the first call only.
  static const std::string bytes = [] {
    orvanex::api::mir::init();
    std::string out;
    orvanekit::common::run_with_large_stack([&] {
      // Presized to 1 << 20 = 1,048,576 entries, above the few terms each of the 100,000 regions
      // adds.
      Tm::state st = Tm::create(1 << 20);
      Ty::t int_ = tcon(st.ty_st, "int");
      Ty::t bool_ = tcon(st.ty_st, "bool");
      Uid::t x = Uid::generative("x", 1);
      Tm::t xv = Tm::make(st, Tm::V::view{Tm::V::Var{Cm::Var::t_poly<Ty::t>{x, int_}}}, int_);
      Tm::t le = Tm::make(st, Tm::V::view{Tm::V::Sym{sym(Uid::persistent("<="), bool_)}}, bool_);
      Fd::t d{Uid::generative("f", 7), {Cm::Var::t_poly<Ty::t>{x, int_}}, {}};
      d.regions.reserve(100000);
      for (int i = 0; i < 100000; ++i) {
        // Region i holds the constraint x <= i, the value 2*i and the model x = i; for i = 3 that
        // is x <= 3, value 6, model x = 3.
        Tm::t c = Tm::make(st, Tm::V::view{Tm::V::Apply{le, {xv, zconst(st, i, int_)}}}, bool_);
        Cm::Model::t_poly<Tm::t, Ty::t> m;
        m.consts.emplace_back(sym(x, int_), zconst(st, i, int_));
        Cm::Region::t_poly<Tm::t, Ty::t> r{{c}, zconst(st, 2 * i, int_), {}, Cm::Region::Feasible<Tm::t, Ty::t>{m}};
        d.regions.push_back(std::move(r));
      }
      // The whole decomposition is encoded in one pass; the term state `st` is only used while
      // building it.
      out = E::encode_to_string([](E::t& e, const Fd::t& v) { return Fd::to_braxel(e, v); }, d);
    });
    return out;
  }();
  return bytes;
}

double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB. It is a high-water mark for
  // the whole process, so it includes payload building and any earlier benchmark.
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// As the intake: a term state, then a separate type state, attached in that order.
void attach(D::t& d) {
  // Attached in the same order as in decode_art: a fresh term state first, then a fresh type
  // state.
  Tm::add_to_dec(d, Tm::create());
  Ty::add_to_dec(d, Ty::create());
}

void BM_decode_list(benchmark::State& state) {
  // Fetched before the loop, so building the bytes is never timed.
  const std::string& bytes = list_bytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    orvanekit::common::run_with_large_stack([&] {
      // The decoded list is dropped when the lambda returns, so each iteration starts with fresh
      // states.
      Tm::t l = D::decode_string(attach, [](D::t& d, D::offset o) { return Tm::of_braxel(d, o); }, bytes);
      // Stops the compiler from discarding the decode as unused.
      benchmark::DoNotOptimize(l.get());
    });
  }
  // Reports throughput from the size of the encoded input.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
// Runs exactly three timed iterations for each of the 100,000- and 1,000,000-element lists.
BENCHMARK(BM_decode_list)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(100000)->Arg(1000000);

void BM_decode_fun_decomp_100k(benchmark::State& state) {
  const std::string& bytes = decomp_bytes();
  for (auto _ : state) {
    orvanekit::common::run_with_large_stack([&] {
      // Uses the same attach order as the list decode, reading a Fun_decomp at the entry point.
      Fd::t d = D::decode_string(attach, [](D::t& dd, D::offset o) { return Fd::of_braxel(dd, o); }, bytes);
      benchmark::DoNotOptimize(d.regions.data());
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_decode_fun_decomp_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
