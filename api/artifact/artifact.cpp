/*
 * Picks each artifact payload's braxel writer, reader and printer by kind. At compile time it
 * builds one row of function pointers per kind, typed over `any_payload`, from the
 * `payload_codec<K>` specialisations. `to_braxel`, `of_braxel` and `pp` look that row up through
 * `row_of`, using the kind taken from the variant index. Kind names live in `kNames`, which is
 * indexed by kind. The storage list is coded on its own, as a list of [key; blob] arrays, with
 * keys going through the store key codec.
 */
#include "api/artifact/artifact.hpp"

#include <utility>

#include "api/ca_store/key.hpp"
#include "kit/braxel/sharing.hpp"
#include "kit/common/exn.hpp"
#include "kit/pp/escape.hpp"

namespace orvanex::api::artifact::Artifact {

namespace Immediate = orvanekit::braxel::Immediate;
namespace Bu = orvanekit::braxel::Util;
namespace Key = ::orvanex::api::ca_store::Key;
using orvanekit::pp::Formatter;

namespace {

// Position i must be the name of the kind whose index is i, because `kind_to_string`,
// `kind_of_string`, every `is_*` test and the fallback printer all index this array by kind. For
// example, `kind::model` has index 6, so its name is "mir.model". Reordering the enum without
// reordering this array silently renames kinds.
constexpr std::array<const char*, num_kinds> kNames = {
    "term",           "ty",          "po_task",    "po_res", "eval_task", "eval_res", "mir.model",
    "show",           "mir.fun_decomp", "decomp_task", "decomp_res", "report", "mir.decl",
};

// ---------------------------------------------------------------------------
// The payload rows.  Each kind's payload codec: `write`, `read` and `print`.

// A kind whose payload this build does not decode: nothing is read or written.
template <kind K>
struct payload_codec {
  static immediate write(Encode::t&, const payload<K>&) { return Immediate::null; }
  static payload<K> read(Decode::t&, offset) { return payload<K>{}; }
  // Prints the kind's name between angle brackets; for K = `kind::report` the output is "<report
  // payload>".
  static void print(Formatter& f, const payload<K>&) {
    f.string("<");
    f.string(kNames[kind_index(K)]);
    f.string(" payload>");
  }
};

// The text type here must match `payload_of<kind::show>`, which is `std::string`. Otherwise
// `std::get<I>` in `make_row` would not compile.
template <>
struct payload_codec<kind::show> {
  // The text as a string immediate; nothing is written by the envelope itself.
  static immediate write(Encode::t&, const std::string& text) { return Immediate::string(text); }
  // Goes through `show_of_braxel`, so the table's reader and the public "show" reader share one
  // path.
  static std::string read(Decode::t& d, offset o) { return show_of_braxel(d, o); }
  // Between double quotes, without escaping.
  static void print(Formatter& f, const std::string& text) { f.printf("\"%s\"", text); }
};

// The MIR kinds go through the MIR modules' own writer, reader and printer.
// Their readers take the term and type states from the decoder, so whoever
// decodes attaches them first.
template <class T, immediate (*Write)(Encode::t&, const T&), T (*Read)(Decode::t&, offset),
          void (*Print)(Formatter&, const T&)>
struct mir_codec {
  // The functions are bound as template arguments, so each row's lambda calls the module's
  // function directly. Each specialisation's T must be exactly `payload<K>` for the `std::get<I>`
  // in `make_row` to compile.
  static immediate write(Encode::t& e, const T& x) { return Write(e, x); }
  static T read(Decode::t& d, offset o) { return Read(d, o); }
  static void print(Formatter& f, const T& x) { Print(f, x); }
};
namespace mir = ::orvanex::api::mir;
template <>
struct payload_codec<kind::term>
    : mir_codec<mir::Term::t, &mir::Term::to_braxel, &mir::Term::of_braxel, &mir::Term::pp> {};
template <>
struct payload_codec<kind::type>
    : mir_codec<mir::Type::t, &mir::Type::to_braxel, &mir::Type::of_braxel, &mir::Type::pp> {};
template <>
struct payload_codec<kind::model>
    : mir_codec<mir::Model::t, &mir::Model::to_braxel, &mir::Model::of_braxel, &mir::Model::pp> {};
template <>
struct payload_codec<kind::fun_decomp>
    : mir_codec<mir::Fun_decomp::t, &mir::Fun_decomp::to_braxel, &mir::Fun_decomp::of_braxel, &mir::Fun_decomp::pp> {};
template <>
struct payload_codec<kind::decl>
    : mir_codec<mir::Decl::t, &mir::Decl::to_braxel, &mir::Decl::of_braxel, &mir::Decl::pp> {};

namespace tasks = ::orvanex::api::tasks;
namespace report = ::orvanex::api::report;
template <>
struct payload_codec<kind::po_task> : mir_codec<tasks::PO_task::Mir::t, &tasks::PO_task::Mir::to_braxel,
                                                &tasks::PO_task::Mir::of_braxel, &tasks::PO_task::Mir::pp> {};
template <>
struct payload_codec<kind::po_res> : mir_codec<tasks::PO_res::Shallow::t, &tasks::PO_res::Shallow::to_braxel,
                                               &tasks::PO_res::Shallow::of_braxel, &tasks::PO_res::Shallow::pp> {};
template <>
struct payload_codec<kind::eval_task> : mir_codec<tasks::Eval_task::Mir::t, &tasks::Eval_task::Mir::to_braxel,
                                                  &tasks::Eval_task::Mir::of_braxel, &tasks::Eval_task::Mir::pp> {};
template <>
struct payload_codec<kind::eval_res>
    : mir_codec<tasks::Eval_res::t, &tasks::Eval_res::to_braxel, &tasks::Eval_res::of_braxel, &tasks::Eval_res::pp> {};
template <>
struct payload_codec<kind::decomp_task>
    : mir_codec<tasks::Decomp_task::Mir::t, &tasks::Decomp_task::Mir::to_braxel, &tasks::Decomp_task::Mir::of_braxel,
                &tasks::Decomp_task::Mir::pp> {};
template <>
struct payload_codec<kind::decomp_res>
    : mir_codec<tasks::Decomp_res::Shallow::t, &tasks::Decomp_res::Shallow::to_braxel,
                &tasks::Decomp_res::Shallow::of_braxel, &tasks::Decomp_res::Shallow::pp> {};
// The report's events hold MIR terms and types too.
template <>
struct payload_codec<kind::report>
    : mir_codec<report::Report::t, &report::Report::to_braxel, &report::Report::of_braxel, &report::Report::pp> {};

// Every kind gets the same function-pointer signatures over `any_payload`, so one array can hold
// all the kinds and be indexed by kind.
struct row {
  immediate (*write)(Encode::t&, const any_payload&);
  any_payload (*read)(Decode::t&, offset);
  void (*print)(Formatter&, const any_payload&);
};

template <kind K>
constexpr row make_row() {
  constexpr std::size_t I = kind_index(K);
  return row{
      [](Encode::t& e, const any_payload& p) { return payload_codec<K>::write(e, std::get<I>(p)); },
      [](Decode::t& d, offset o) { return any_payload(std::in_place_index<I>, payload_codec<K>::read(d, o)); },
      [](Formatter& f, const any_payload& p) { payload_codec<K>::print(f, std::get<I>(p)); },
  };
}

template <std::size_t... I>
constexpr std::array<row, num_kinds> make_rows(std::index_sequence<I...>) {
  // Expands to rows for indices 0 to `num_kinds - 1`, in order, so that `kRows[i]` is the row of
  // the kind with index i.
  return {make_row<static_cast<kind>(I)>()...};
}

// Built at compile time: the lambdas capture nothing, so they convert to plain function pointers
// in a constant expression. As a result, the table needs no run-time initialisation.
constexpr std::array<row, num_kinds> kRows = make_rows(std::make_index_sequence<num_kinds>{});

const row& row_of(kind k) { return kRows[static_cast<std::size_t>(kind_index(k))]; }

}  // namespace

// ---------------------------------------------------------------------------
// Kinds.

const char* kind_to_string(kind k) noexcept { return kNames[static_cast<std::size_t>(kind_index(k))]; }

std::string any_kind_to_string(any_kind k) { return kind_to_string(k.k); }

// A linear scan with exact comparison. For example, "ty" returns kind index 1 (`kind::type`),
// while "type" or "Ty" returns the error, with the name quoted and escaped.
Bu::result<any_kind, std::string> kind_of_string(std::string_view name) {
  for (std::size_t i = 0; i < num_kinds; ++i)
    if (name == kNames[i]) return Bu::ok<any_kind, std::string>(any_kind{static_cast<kind>(i)});
  return Bu::error<any_kind, std::string>("Unknown artifact kind: " + orvanekit::pp::quoted_string(name));
}

// Each test compares against a fixed `kNames` slot, so the slot must stay in step with the enum.
// For instance, `is_type("ty")` is true and `is_type("type")` is false.
bool is_term(std::string_view n) noexcept { return n == kNames[0]; }
bool is_type(std::string_view n) noexcept { return n == kNames[1]; }
bool is_po_task(std::string_view n) noexcept { return n == kNames[2]; }
bool is_po_res(std::string_view n) noexcept { return n == kNames[3]; }
bool is_eval_task(std::string_view n) noexcept { return n == kNames[4]; }
bool is_eval_res(std::string_view n) noexcept { return n == kNames[5]; }
bool is_model(std::string_view n) noexcept { return n == kNames[6]; }
bool is_show(std::string_view n) noexcept { return n == kNames[7]; }
bool is_fun_decomp(std::string_view n) noexcept { return n == kNames[8]; }
bool is_decomp_task(std::string_view n) noexcept { return n == kNames[9]; }
bool is_decomp_res(std::string_view n) noexcept { return n == kNames[10]; }
bool is_report(std::string_view n) noexcept { return n == kNames[11]; }
bool is_decl(std::string_view n) noexcept { return n == kNames[12]; }

// ---------------------------------------------------------------------------
// Codecs and printer.

immediate to_braxel(Encode::t& e, const t& a) { return row_of(a.kind_of()).write(e, a.data); }

// Returns the function pointer without reading anything. The caller supplies the kind, since the
// bytes do not carry it, and then calls the reader with the decoder and the payload's offset.
reader of_braxel(kind k) noexcept { return row_of(k).read; }

std::string show_of_braxel(Decode::t& d, offset o) {
  // Decode::string follows pointers and copies the bytes out of the buffer.
  return Decode::string(d, o);
}

void pp(Formatter& f, const t& a) { row_of(a.kind_of()).print(f, a.data); }

// Renders through `pp`, so a "show" payload comes out in double quotes and any other kind uses its
// module's printer.
std::string show(const t& a) { return orvanekit::pp::show(pp, a); }

immediate string_as_bytes_to_braxel(Encode::t&, const string_as_bytes& b) { return Immediate::blob(b); }

string_as_bytes string_as_bytes_of_braxel(Decode::t& d, offset o) { return Decode::blob(d, o); }

// Keys go through the store key's codec cells (a tag 7 around the text,
// shared within one document).
immediate storage_to_braxel(Encode::t& e, const storage& s) {
  // Fills the store key's codec cells before `Key::to_braxel` is used below.
  Key::init();
  std::vector<immediate> items;
  items.reserve(s.size());
  // Keeps the order of the vector, and duplicate keys are written as they stand. Each entry
  // becomes a two-element array, key first and then the blob; an empty storage becomes an empty
  // list.
  for (const auto& [k, bytes] : s) {
    immediate ki = Key::to_braxel(e, Key::of_string(k));
    immediate bi = string_as_bytes_to_braxel(e, bytes);
    items.push_back(Encode::array(e, {ki, bi}));
  }
  return Encode::list(e, items);
}

storage storage_of_braxel(Decode::t& d, offset o) {
  Key::init();
  // Opens the outer array. `to_list_of` then runs the lambda on each element's offset and collects
  // the pairs in order.
  Decode::cursor c = Decode::array(d, o);
  return Decode::to_list_of(
      [&d](offset item) {
        Decode::cursor pc = Decode::array(d, item);
        // Checks the length before reading, so an item of one or three elements is rejected with
        // "expected 2-tuple".
        if (Decode::Array_cursor::length(pc) != 2) Decode::fail("expected 2-tuple");
        key k = Key::of_braxel(d, Decode::Array_cursor::current(pc));
        // Advances the cursor to the second element. Key then blob is the order
        // `storage_to_braxel` writes, so both sides must change together.
        Decode::consume(pc);
        string_as_bytes b = string_as_bytes_of_braxel(d, Decode::Array_cursor::current(pc));
        Decode::consume(pc);
        return std::pair<key, string_as_bytes>(std::move(k), std::move(b));
      },
      c);
}

}  // namespace orvanex::api::artifact::Artifact
