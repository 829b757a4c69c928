// Typed data fields and the data map of an error message.
//
// A field (one per value type V) has a creation number unique in the process,
// a name, a braxel writer and reader and a printer.  Fields are registered by
// name in one process-wide registry when they are made; a braxel reader looks
// every field name of a data map up there.  A data map binds fields to values,
// at most one value per field, and is visited in field creation order.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::error::Data {

// A field whose value type is hidden: what the registry stores.
class Field_base {
 public:
  Field_base(std::int64_t id, std::string name) : id_(id), name_(std::move(name)) {}
  virtual ~Field_base() = default;
  std::int64_t id() const noexcept { return id_; }
  const std::string& name() const noexcept { return name_; }
  virtual braxel::Encode::immediate write_any(braxel::Encode::t& e, const std::any& v) const = 0;
  virtual std::any read_any(braxel::Decode::t& d, braxel::Decode::offset o) const = 0;
  virtual void pp_any(pp::Formatter& f, const std::any& v) const = 0;

 private:
  std::int64_t id_;
  std::string name_;
};

using any_field = std::shared_ptr<const Field_base>;

template <class V>
class Field_impl final : public Field_base {
 public:
  using writer = std::function<braxel::Encode::immediate(braxel::Encode::t&, const V&)>;
  using reader = std::function<V(braxel::Decode::t&, braxel::Decode::offset)>;
  using printer = std::function<void(pp::Formatter&, const V&)>;

  Field_impl(std::int64_t id, std::string name, writer w, reader r, printer p)
      : Field_base(id, std::move(name)), w_(std::move(w)), r_(std::move(r)), p_(std::move(p)) {}

  braxel::Encode::immediate write_any(braxel::Encode::t& e, const std::any& v) const override {
    return w_(e, std::any_cast<const V&>(v));
  }
  std::any read_any(braxel::Decode::t& d, braxel::Decode::offset o) const override { return std::any(r_(d, o)); }
  void pp_any(pp::Formatter& f, const std::any& v) const override { p_(f, std::any_cast<const V&>(v)); }
  const printer& printer_fn() const noexcept { return p_; }

 private:
  writer w_;
  reader r_;
  printer p_;
};

// A field of value type V.
template <class V>
struct field {
  std::shared_ptr<const Field_impl<V>> impl;
  std::int64_t id() const noexcept { return impl->id(); }
  const std::string& name() const noexcept { return impl->name(); }
  any_field as_any() const { return impl; }
};

// A field and a value of its type.
struct binding {
  any_field fld;
  std::any value;
};

// The data map.  Immutable: `add` gives a new map.
class t {
 public:
  const std::map<std::int64_t, binding>& bindings() const noexcept { return m_; }

 private:
  friend t add_any(const any_field& f, std::any v, const t& m);
  std::map<std::int64_t, binding> m_;  // by creation number
};

namespace detail {
std::int64_t next_creation_number() noexcept;
// Adds the field to the registry; false when the name is taken.
bool register_field(const any_field& f);
[[noreturn]] void name_taken(const std::string& name);
}  // namespace detail

// Creates a field with the next creation number and registers it under its
// name.  A name already registered is a programming error: an assertion
// failure, and nothing is registered.
template <class V>
field<V> make(std::string name, typename Field_impl<V>::writer w, typename Field_impl<V>::reader r,
              typename Field_impl<V>::printer p) {
  auto impl = std::make_shared<const Field_impl<V>>(detail::next_creation_number(), std::move(name), std::move(w),
                                                    std::move(r), std::move(p));
  if (!detail::register_field(impl)) detail::name_taken(impl->name());
  return field<V>{std::move(impl)};
}

// The registered field of that name.
std::optional<any_field> find(const std::string& name);

template <class V>
const typename Field_impl<V>::printer& pp(const field<V>& f) {
  return f.impl->printer_fn();
}

inline t empty() { return t{}; }
t add_any(const any_field& f, std::any v, const t& m);
template <class V>
t add(const field<V>& f, V v, const t& m) {
  return add_any(f.as_any(), std::any(std::move(v)), m);
}
inline bool is_empty(const t& m) noexcept { return m.bindings().empty(); }
template <class V>
std::optional<V> get(const field<V>& f, const t& m) {
  auto it = m.bindings().find(f.id());
  if (it == m.bindings().end() || it->second.fld != f.as_any()) return std::nullopt;
  return std::any_cast<const V&>(it->second.value);
}
// Adds each binding in order: a later binding of a field replaces an earlier one.
t of_iter(const std::vector<binding>& bs);
// Calls `k` on each binding, in field creation order.
template <class K>
void iter(const t& m, K&& k) {
  for (const auto& [id, b] : m.bindings()) k(b);
}

// A dict of (field name, value) pairs in field creation order; the Pointer to it.
braxel::Encode::immediate to_braxel(braxel::Encode::t& e, const t& m);
// Reads a dict; an unknown field name fails "cannot find error field named %S".
t of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);

// Each binding with its field's printer, nothing between them.
void pp_data(pp::Formatter& f, const t& m);

}  // namespace orvanekit::error::Data
