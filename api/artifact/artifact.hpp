// The artifact envelope: the thirteen kinds of artifact the reasoning engine's
// API exchanges, one artifact (its kind, its payload and a storage list), and
// the choice of a payload's braxel writer, reader and printer by its kind.
//
// The braxel form of an artifact is its payload alone; the kind travels beside
// the bytes and whoever decodes must name it.
//
// Kinds and payloads.  `any_payload` is a variant with one alternative per
// kind, in kind order, so an artifact's kind is the index of its payload and
// the coupling of kind and payload type holds by construction.  Each kind has
// one row (writer, reader, printer), chosen by `payload_codec<K>`.  A kind
// whose payload type is not given a row has the payload `Undecoded<K>`: its
// reader reads nothing and its printer prints a placeholder (every kind has
// its row now).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/braxel/result.hpp"
#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/report/report.hpp"
#include "api/tasks/decomp_res.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/eval_res.hpp"
#include "api/tasks/eval_task.hpp"
#include "api/tasks/po_res.hpp"
#include "api/tasks/po_task.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::artifact::Artifact {

namespace Decode = orvanekit::braxel::Decode;
namespace Encode = orvanekit::braxel::Encode;
using immediate = Encode::immediate;
using offset = Decode::offset;

// ---------------------------------------------------------------------------
// Kinds.

// The index of each kind is its position here.
enum class kind : std::uint8_t {
  term,         // "term"
  type,         // "ty"
  po_task,      // "po_task"
  po_res,       // "po_res"
  eval_task,    // "eval_task"
  eval_res,     // "eval_res"
  model,        // "mir.model"
  show,         // "show"
  fun_decomp,   // "mir.fun_decomp"
  decomp_task,  // "decomp_task"
  decomp_res,   // "decomp_res"
  report,       // "report"
  decl,         // "mir.decl"
};
inline constexpr std::size_t num_kinds = 13;
constexpr int kind_index(kind k) noexcept { return static_cast<int>(k); }

// A kind learnt at run time.
struct any_kind {
  kind k;
  friend bool operator==(const any_kind&, const any_kind&) = default;
};

// The kind's name: "term", "ty", ..., "mir.decl".
const char* kind_to_string(kind k) noexcept;
std::string any_kind_to_string(any_kind k);

// The kind whose name is exactly `name` (no trimming, no case folding), or
// the error text "Unknown artifact kind: %S" with the name quoted and escaped.
orvanekit::braxel::Util::result<any_kind, std::string> kind_of_string(std::string_view name);

// Whether `name` is the name of the kind with that suffix.
bool is_term(std::string_view name) noexcept;
bool is_type(std::string_view name) noexcept;
bool is_po_task(std::string_view name) noexcept;
bool is_po_res(std::string_view name) noexcept;
bool is_eval_task(std::string_view name) noexcept;
bool is_eval_res(std::string_view name) noexcept;
bool is_model(std::string_view name) noexcept;
bool is_show(std::string_view name) noexcept;
bool is_fun_decomp(std::string_view name) noexcept;
bool is_decomp_task(std::string_view name) noexcept;
bool is_decomp_res(std::string_view name) noexcept;
bool is_report(std::string_view name) noexcept;
bool is_decl(std::string_view name) noexcept;

// ---------------------------------------------------------------------------
// Payloads.

// The payload of a kind that this build does not decode.
template <kind K>
struct Undecoded {
  friend bool operator==(const Undecoded&, const Undecoded&) = default;
};

template <kind K>
struct payload_of {
  using type = Undecoded<K>;
};
// A "show" payload is a text (a byte string).
template <>
struct payload_of<kind::show> {
  using type = std::string;
};
template <>
struct payload_of<kind::term> {
  using type = ::orvanex::api::mir::Term::t;
};
template <>
struct payload_of<kind::type> {
  using type = ::orvanex::api::mir::Type::t;
};
template <>
struct payload_of<kind::model> {
  using type = ::orvanex::api::mir::Model::t;
};
template <>
struct payload_of<kind::fun_decomp> {
  using type = ::orvanex::api::mir::Fun_decomp::t;
};
template <>
struct payload_of<kind::decl> {
  using type = ::orvanex::api::mir::Decl::t;
};
// Tasks and results at MIR terms and types (results in their shallow form),
// and reports.
template <>
struct payload_of<kind::po_task> {
  using type = ::orvanex::api::tasks::PO_task::Mir::t;
};
template <>
struct payload_of<kind::po_res> {
  using type = ::orvanex::api::tasks::PO_res::Shallow::t;
};
template <>
struct payload_of<kind::eval_task> {
  using type = ::orvanex::api::tasks::Eval_task::Mir::t;
};
template <>
struct payload_of<kind::eval_res> {
  using type = ::orvanex::api::tasks::Eval_res::t;
};
template <>
struct payload_of<kind::decomp_task> {
  using type = ::orvanex::api::tasks::Decomp_task::Mir::t;
};
template <>
struct payload_of<kind::decomp_res> {
  using type = ::orvanex::api::tasks::Decomp_res::Shallow::t;
};
template <>
struct payload_of<kind::report> {
  using type = ::orvanex::api::report::Report::t;
};
template <kind K>
using payload = typename payload_of<K>::type;

namespace detail {
template <std::size_t... I>
auto any_payload_of(std::index_sequence<I...>) -> std::variant<payload<static_cast<kind>(I)>...>;
}  // namespace detail

// One alternative per kind, in kind order.
using any_payload = decltype(detail::any_payload_of(std::make_index_sequence<num_kinds>{}));

// ---------------------------------------------------------------------------
// Artifacts.

// A store key (a text such as "hash:<type>:<slug>") and the bytes stored under it.
using key = std::string;
using string_as_bytes = std::string;
using storage = std::vector<std::pair<key, string_as_bytes>>;

struct t {
  any_payload data;  // its index is the artifact's kind
  Artifact::storage storage;

  kind kind_of() const noexcept { return static_cast<kind>(data.index()); }
};

template <kind K>
t make(storage s, payload<K> data) {
  return t{any_payload(std::in_place_index<kind_index(K)>, std::move(data)), std::move(s)};
}
inline const storage& storage_of(const t& a) noexcept { return a.storage; }

// The payload when the artifact is of kind K, else null.
template <kind K>
const payload<K>* as(const t& a) noexcept {
  return std::get_if<kind_index(K)>(&a.data);
}
template <kind K>
std::optional<payload<K>> as_copy(const t& a) {
  if (const auto* p = as<K>(a)) return *p;
  return std::nullopt;
}

inline t make_term(payload<kind::term> p, storage s = {}) { return make<kind::term>(std::move(s), std::move(p)); }
inline t make_type(payload<kind::type> p, storage s = {}) { return make<kind::type>(std::move(s), std::move(p)); }
inline t make_po_task(payload<kind::po_task> p, storage s = {}) { return make<kind::po_task>(std::move(s), std::move(p)); }
inline t make_po_res(payload<kind::po_res> p, storage s = {}) { return make<kind::po_res>(std::move(s), std::move(p)); }
inline t make_eval_task(payload<kind::eval_task> p, storage s = {}) { return make<kind::eval_task>(std::move(s), std::move(p)); }
inline t make_eval_res(payload<kind::eval_res> p, storage s = {}) { return make<kind::eval_res>(std::move(s), std::move(p)); }
inline t make_model(payload<kind::model> p, storage s = {}) { return make<kind::model>(std::move(s), std::move(p)); }
inline t make_show(payload<kind::show> p, storage s = {}) { return make<kind::show>(std::move(s), std::move(p)); }
inline t make_fun_decomp(payload<kind::fun_decomp> p, storage s = {}) { return make<kind::fun_decomp>(std::move(s), std::move(p)); }
inline t make_decomp_task(payload<kind::decomp_task> p, storage s = {}) { return make<kind::decomp_task>(std::move(s), std::move(p)); }
inline t make_decomp_res(payload<kind::decomp_res> p, storage s = {}) { return make<kind::decomp_res>(std::move(s), std::move(p)); }
inline t make_report(payload<kind::report> p, storage s = {}) { return make<kind::report>(std::move(s), std::move(p)); }
inline t make_decl(payload<kind::decl> p, storage s = {}) { return make<kind::decl>(std::move(s), std::move(p)); }

inline std::optional<payload<kind::term>> as_term(const t& a) { return as_copy<kind::term>(a); }
inline std::optional<payload<kind::type>> as_type(const t& a) { return as_copy<kind::type>(a); }
inline std::optional<payload<kind::po_task>> as_po_task(const t& a) { return as_copy<kind::po_task>(a); }
inline std::optional<payload<kind::po_res>> as_po_res(const t& a) { return as_copy<kind::po_res>(a); }
inline std::optional<payload<kind::eval_task>> as_eval_task(const t& a) { return as_copy<kind::eval_task>(a); }
inline std::optional<payload<kind::eval_res>> as_eval_res(const t& a) { return as_copy<kind::eval_res>(a); }
inline std::optional<payload<kind::model>> as_model(const t& a) { return as_copy<kind::model>(a); }
inline std::optional<payload<kind::show>> as_show(const t& a) { return as_copy<kind::show>(a); }
inline std::optional<payload<kind::fun_decomp>> as_fun_decomp(const t& a) { return as_copy<kind::fun_decomp>(a); }
inline std::optional<payload<kind::decomp_task>> as_decomp_task(const t& a) { return as_copy<kind::decomp_task>(a); }
inline std::optional<payload<kind::decomp_res>> as_decomp_res(const t& a) { return as_copy<kind::decomp_res>(a); }
inline std::optional<payload<kind::report>> as_report(const t& a) { return as_copy<kind::report>(a); }
inline std::optional<payload<kind::decl>> as_decl(const t& a) { return as_copy<kind::decl>(a); }

// ---------------------------------------------------------------------------
// Codecs and printer.

// Reads the payload of one kind at an offset.
using reader = any_payload (*)(Decode::t&, offset);

// Writes the payload with its kind's writer and returns the writer's
// immediate; the kind and the storage are not written.
immediate to_braxel(Encode::t& e, const t& a);
// The payload reader of the kind.
reader of_braxel(kind k) noexcept;
inline reader of_braxel(any_kind k) noexcept { return of_braxel(k.k); }
// The reader of a "show" payload: a string, after any pointers, copied out.
std::string show_of_braxel(Decode::t& d, offset o);
// Prints the payload with its kind's printer.
void pp(orvanekit::pp::Formatter& f, const t& a);
std::string show(const t& a);

// The storage list: a list of [key; blob] pairs, each key a tag 7 around its
// text (written once per encoder), read back strictly ("expected 2-tuple").
immediate storage_to_braxel(Encode::t& e, const storage& s);
storage storage_of_braxel(Decode::t& d, offset o);
immediate string_as_bytes_to_braxel(Encode::t& e, const string_as_bytes& b);
string_as_bytes string_as_bytes_of_braxel(Decode::t& d, offset o);

}  // namespace orvanex::api::artifact::Artifact
