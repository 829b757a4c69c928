/*
 * Implements the evaluator's value type. Its codecs and printer delegate to the generic view
 * helpers, passing callbacks for nested values and for erased closures, while quoted functions go
 * through the top-level function codec. Destroying a value moves its child array onto a per-thread
 * queue that is drained in a loop, so freeing a deeply nested value does not recurse through
 * destructors. to_list reads a chain of cons cells into a vector. init runs the modules it depends
 * on, then fills the codec cells and declares the types.
 */
#include "api/eval/value.hpp"

#include <mutex>

namespace orvanex::api::eval::Value {

namespace Dv = orvanekit::derive;

ORVANEKIT_DERIVE_DEFINE(cstor_descriptor, "src/lib/eval/value", 3)
ORVANEKIT_DERIVE_DEFINE(record_descriptor, "src/lib/eval/value", 10)
ORVANEKIT_DERIVE_DEFINE(erased_closure, "src/lib/eval/value", 34)

void pp_quoted_fun(Formatter& f, const quoted_fun& q) { mir::Top_fun::pp(f, q.f); }
Immediate quoted_fun_to_braxel(Encoder& e, const quoted_fun& q) { return mir::Top_fun::to_braxel(e, q.f); }
quoted_fun quoted_fun_of_braxel(Decoder& d, Offset o) { return quoted_fun{mir::Top_fun::of_braxel(d, o)}; }

// ---- Iterative release ----

namespace {

// Only constructor, tuple and record alternatives give up their children for iterative release;
// every other alternative returns null.
array<t>* children(V& v) {
  auto& x = static_cast<view_base<t, erased_closure>&>(v);
  if (auto* c = std::get_if<V_cstor<t, erased_closure>>(&x)) return &c->args;
  if (auto* c = std::get_if<V_tuple<t, erased_closure>>(&x)) return &c->items;
  if (auto* c = std::get_if<V_record<t, erased_closure>>(&x)) return &c->fields;
  return nullptr;
}

struct Release_queue {
  std::vector<array<t>> pending;
  bool draining = false;
};
// Each thread drains its own queue, so no locking is involved.
thread_local Release_queue release_queue;

}  // namespace

t::~t() {
  array<t>* kids = children(v);
  if (kids == nullptr || kids->empty()) return;
  Release_queue& q = release_queue;
  q.pending.push_back(std::move(*kids));
  // A destructor that runs inside the drain loop below only enqueues and returns, which keeps the
  // stack depth constant.
  if (q.draining) return;
  q.draining = true;
  while (!q.pending.empty()) {
    // The array is moved out of pending before it is cleared, because clearing pushes onto
    // pending, which may reallocate it.
    array<t> a = std::move(q.pending.back());
    q.pending.pop_back();
    a.clear();  // its items queue their own children
  }
  q.draining = false;
}

// ---- Codecs and printers ----

ORVANEKIT_DERIVE_CELLS_T(t, "src/lib/eval/value", 37, 0)

Immediate to_braxel_impl(Encoder& e, const t& x) {
  return view_to_braxel([](Encoder& en, const t& y) { return to_braxel(en, y); },
                        [](Encoder& en, const erased_closure& c) { return erased_closure_to_braxel(en, c); }, e, x.v);
}

t of_braxel_impl(Decoder& d, Offset o) {
  return t(view_of_braxel([](Decoder& dd, Offset oo) { return of_braxel(dd, oo); },
                          [](Decoder& dd, Offset oo) { return erased_closure_of_braxel(dd, oo); }, d, o));
}

void pp(Formatter& f, const t& x) {
  // Closures print as <closure missing=n>, using their missing count.
  pp_view([](Formatter& g, const t& y) { pp(g, y); },
          [](Formatter& g, const erased_closure& c) { g.printf("<closure missing=%d>", c.missing); }, f, x.v);
}

std::string show(const t& x) { return orvanekit::pp::show(pp, x); }

// The value :: (1, :: (2, [])) yields {1, 2}; a non-constructor, another name, a wrong arity or an
// end other than [] gives nullopt.
std::optional<std::vector<t>> to_list(const t& x) {
  std::vector<t> acc;
  const t* cur = &x;
  for (;;) {
    const auto& alt = static_cast<const view_base<t, erased_closure>&>(cur->v);
    const auto* c = std::get_if<V_cstor<t, erased_closure>>(&alt);
    if (c == nullptr) return std::nullopt;
    const std::string& name = c->d.cd_name.name();
    if (c->args.empty()) {
      if (name != "[]") return std::nullopt;
      return acc;
    }
    if (c->args.size() != 2 || name != "::") return std::nullopt;
    acc.push_back(c->args[0]);
    cur = &c->args[1];
  }
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Util_braxel::init();
    Ordinal::init();
    mir::Top_fun::init();
    // The dependencies are initialised first, then the codec cells are filled, and only then are
    // the types declared.
    Dv::fill(cstor_descriptor_codec_cell);
    Dv::fill(record_descriptor_codec_cell);
    Dv::fill(erased_closure_codec_cell);
    Dv::fill(codec_cell);
    Dv::declare_types<cstor_descriptor>();
    Dv::declare_types<record_descriptor>();
    Dv::declare_types<view<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<erased_closure>();
    Dv::declare_types<t>();
  });
}

}  // namespace orvanex::api::eval::Value
