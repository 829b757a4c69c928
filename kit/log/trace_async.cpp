/*
 * Sends span links, span kinds, recorded exceptions and async-parent pushes and pops to the
 * installed collector as extension events, and opens and closes the manual spans that with_span
 * runs around a function. Enrichment hooks live in a shared cell holding an immutable vector:
 * adding one builds a new vector and swaps it in with compare-and-exchange, while readers take a
 * snapshot. Service and deployment attributes become span data, which is dropped for dummy spans
 * or when empty. init fills the span_kind codec cell and makes the typed key once; key() calls
 * init before reading that key.
 */
#include "kit/log/trace_async.hpp"

#include <mutex>

#include "kit/common/exn.hpp"
#include "kit/common/shared_cell.hpp"
#include "kit/derive/cells.hpp"

namespace orvanekit::log::Trace_async {

namespace Encode = braxel::Encode;
namespace Decode = braxel::Decode;

namespace {

// Indexed by the enum's int value, so the order must match span_kind's values 0 to 4.
const char* const kind_names[] = {"SK_client", "SK_server", "SK_internal", "SK_producer", "SK_consumer"};

// Encodes a kind as a constructor with no arguments whose index is the enum's int value.
Encode::immediate write_kind(Encode::t& e, const span_kind& k) {
  return Encode::cstor(e, static_cast<int>(k), std::initializer_list<Encode::immediate>{});
}

span_kind read_kind(Decode::t& d, Decode::offset o) {
  Decode::value v = Decode::read(d, o);
  // Only constructor indexes 0 to 4 map to a kind; any other decoded value fails, with that value
  // shown in the message.
  if (const auto* c = std::get_if<Decode::Cstor0>(&v); c != nullptr && c->idx >= 0 && c->idx <= 4)
    return static_cast<span_kind>(c->idx);
  braxel::Common_::fail(
      "expected value of type span_kind (defined in at File \"src/log/trace_async\", line 4, characters 0-143), "
      "got " +
      Decode::show(v));
}

using hook = std::function<void(explicit_span)>;
using hooks = std::vector<hook>;

common::Shared_cell<const hooks>& hooks_cell() {
  static auto* cell = new common::Shared_cell<const hooks>(std::make_shared<const hooks>());
  return *cell;
}

std::optional<Decode::hmap_key<span_handle>>& key_cell() {
  static std::optional<Decode::hmap_key<span_handle>> k;
  return k;
}

// Sends an extension event when a collector is installed.
template <class Ev, class... A>
void send(A&&... args) {
  // Checked before the event is built, so nothing is constructed without a collector; the
  // collector is fetched again rather than reused.
  if (Trace::get_collector() == nullptr) return;
  Ev ev(std::forward<A>(args)...);
  if (Trace::Collector* c = Trace::get_collector()) c->extension(ev);
}

void add_data(explicit_span s, const Trace::data& d) {
  if (Trace::is_dummy(s) || d.empty()) return;
  if (Trace::Collector* c = Trace::get_collector()) c->add_data_to_manual_span(s, d);
}

}  // namespace

void pp_span_kind(pp::Formatter& f, const span_kind& k) { f.string(kind_names[static_cast<int>(k)]); }
std::string show_span_kind(span_kind k) { return kind_names[static_cast<int>(k)]; }

void link_spans(explicit_span a, explicit_span b) { send<Ev_link_span>(a, b); }
void set_span_kind(explicit_span s, span_kind k) { send<Ev_set_span_kind>(s, k); }
void add_exn_to_span(bool error, explicit_span s, std::exception_ptr exn, std::string backtrace) {
  send<Ev_record_exn>(s, std::move(exn), std::move(backtrace), error);
}
void push_async_parent(explicit_span s) { send<Ev_push_async_parent>(s); }
void pop_async_parent(explicit_span s) { send<Ev_pop_async_parent>(s); }

void add_auto_enrich_span(hook h) {
  auto& cell = hooks_cell();
  std::shared_ptr<const hooks> cur = cell.load();
  for (;;) {
    auto next = std::make_shared<hooks>();
    // The new hook is put first, so hooks run last added first; the copy is rebuilt until the
    // exchange succeeds.
    next->reserve(cur->size() + 1);
    next->push_back(h);
    next->insert(next->end(), cur->begin(), cur->end());
    std::shared_ptr<const hooks> nc = std::move(next);
    if (cell.compare_exchange_weak(cur, nc)) return;
  }
}

std::shared_ptr<const hooks> auto_enrich_hooks() { return hooks_cell().load(); }

void enrich_span_service(std::optional<std::string> version, explicit_span s) {
  Trace::data d;
  // With no version the data stays empty and add_data sends nothing.
  if (version) d.emplace_back("service.version", *version);
  add_data(s, d);
}

void enrich_span_deployment(std::optional<std::string> id, std::optional<std::string> name,
                            const std::string& env_name, explicit_span s) {
  Trace::data d;
  if (name) d.emplace_back("deployment.name", *name);
  if (id) d.emplace_back("deployment.id", *id);
  // The environment name is always added, so this data is never empty and reaches any non-dummy
  // span while a collector is installed.
  d.emplace_back("deployment.environment.name", env_name);
  add_data(s, d);
}

const Decode::hmap_key<span_handle>& key() {
  init();
  return *key_cell();
}

namespace detail {

explicit_span open_span(const span_opts& o, const char* file, int line, const char* name) {
  Trace::Collector* c = Trace::get_collector();
  // No collector or a disabled level gives the dummy span, which close_span and add_data later
  // ignore.
  if (c == nullptr || !Trace::enabled(o.level)) return Trace::dummy_explicit_span;
  // The data function runs only when a span is really opened.
  Trace::data d = o.data ? o.data() : Trace::data{};
  return c->enter_manual_span(o.parent, true, o.level, o.fun_name, file, line, d, name);
}

void close_span(explicit_span s) {
  if (Trace::is_dummy(s)) return;
  if (Trace::Collector* c = Trace::get_collector()) c->exit_manual_span(s);
}

bool given_parent(const span_opts& o, explicit_span& parent) noexcept {
  // Leaves parent untouched when none was given.
  if (!o.parent) return false;
  parent = *o.parent;
  return true;
}

void call_hooks(explicit_span s) {
  // Hold the snapshot for the whole loop: the range of a range-for over
  // *auto_enrich_hooks() would outlive the pointer that keeps it alive.
  const std::shared_ptr<const hooks> hs = auto_enrich_hooks();
  for (const hook& h : *hs) h(s);
}

}  // namespace detail

// The codec cells, placeholders until init() fills them.
derive::Codec_cells<span_kind> span_kind_codec_cell{&write_kind, &read_kind, {"src/log/trace_async", 4, 0, 143}};

void init() {
  static std::once_flag once;
  // call_once makes repeated or concurrent init calls run this body only once.
  std::call_once(once, [] {
    derive::fill(span_kind_codec_cell);
    key_cell().emplace(Decode::hmap_key<span_handle>::create());
    (void)hooks_cell();
  });
}

}  // namespace orvanekit::log::Trace_async
