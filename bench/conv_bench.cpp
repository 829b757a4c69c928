// Converting large artifacts: a list of integers and a function
// decomposition with many regions.  Both must grow linearly (see the
// computed complexity in the output).  The results are dropped outside the
// timed part: the command keeps its output until it exits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/base/const.hpp"
#include "api/base/uid.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/common/region.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "codegen/lib/parse_fun_decomp.hpp"
#include "codegen/lib/parse_term.hpp"

namespace {

namespace Term = orvanex::api::mir::Term;
namespace Type = orvanex::api::mir::Type;
namespace Uid = orvanex::api::Uid;
namespace Const = orvanex::api::Const;
namespace Ty_view = orvanex::api::Ty_view;
namespace Common = orvanex::api::common;
namespace R = Common::Region;
using term = Term::t;
using ty = Type::t;
using sym = Common::Applied_symbol::t_poly<ty>;

// Every term and type is made through the single state st held here.
struct Builder {
  Term::state st = Term::create();
  ty tc(const std::string& name, std::vector<ty> args = {}) {
    return Type::make(st.ty_st,
                      Ty_view::Constr<Type::unit, Type::var, Type::t>{Uid::persistent(name), std::move(args)});
  }
  sym s(const std::string& name, const ty& t) {
    return sym{Common::Typed_symbol::t_poly<ty>{Uid::persistent(name), {{}, t}}, {}, t};
  }
  term z(long n) { return Term::make(st, Term::V::Const{Const::t{Const::Const_z{mpz_class(n)}}}, tc("int")); }
  term list(long n) {
    ty lt = tc("list", {tc("int")});
    sym nil = s("[]", lt);
    sym cons = s("::", lt);
    term acc = Term::make(st, Term::V::Construct{nil, {}, std::nullopt}, lt);
    // Built from the tail forward so element i ends up at position i: n = 3 gives 0 :: 1 :: 2 ::
    // [].
    for (long i = n - 1; i >= 0; --i) acc = Term::make(st, Term::V::Construct{cons, {z(i), acc}, std::nullopt}, lt);
    return acc;
  }
};

void BM_list_of_ints(benchmark::State& state) {
  Builder b;
  term l = b.list(state.range(0));
  for (auto _ : state) {
    auto r = orvanex::codegen::Parse_term::parse_term(l);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    { auto dead = std::move(r); }
    state.ResumeTiming();
  }
  // Feeds the list length to the complexity fit that Complexity() requests; 10,000, 100,000 and
  // 1,000,000 elements are measured.
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_list_of_ints)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

Common::Fun_decomp::t_poly<term, ty> decomposition(Builder& b, long n) {
  Common::Fun_decomp::t_poly<term, ty> fd{Uid::persistent("f"), {}, {}};
  // Reserved up front so the build loop does not reallocate the region vector.
  fd.regions.reserve(n);
  for (long i = 0; i < n; ++i) {
    // Region i gets model x = i and y = i + 1, model_eval 2i + 1 and a constraint naming i; for i
    // = 3 that is x = 3, y = 4, 7 and "x > 3".
    R::Assoc<term> model;
    model.entries.emplace_back("x", R::Term<term>{b.z(i)});
    model.entries.emplace_back("y", R::Term<term>{b.z(i + 1)});
    R::List<term> cs;
    cs.items.push_back(R::String{"x > " + std::to_string(i)});
    cs.items.push_back(R::String{"y <= x + 1"});
    R::Assoc<term> str;
    str.entries.emplace_back("invariant", R::String{"x + y"});
    str.entries.emplace_back("constraints", cs);
    std::vector<std::pair<std::string, R::meta<term>>> meta = {
        {"model", model}, {"model_eval", R::Term<term>{b.z(2 * i + 1)}}, {"str", str}};
    fd.regions.push_back(R::t_poly<term, ty>{{}, b.z(0), std::move(meta), R::Unknown{}});
  }
  return fd;
}

// One test function per region (as_dict = arg 1).
void run_fun_decomp(benchmark::State& state, bool as_dict) {
  Builder b;
  const long n = state.range(0);
  // Built once, outside the timed loop, and reused by every iteration.
  auto fd = decomposition(b, n);
  for (auto _ : state) {
    auto out = orvanex::codegen::Parse_fun_decomp::parse_fun_decomp(fd, as_dict);
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    { auto dead = std::move(out); }
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_fun_decomp_functions(benchmark::State& state) { run_fun_decomp(state, false); }
void BM_fun_decomp_dict(benchmark::State& state) { run_fun_decomp(state, true); }
// Both variants run 1,000, 10,000 and 100,000 regions, so their fitted complexities compare
// directly.
BENCHMARK(BM_fun_decomp_functions)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_fun_decomp_dict)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
