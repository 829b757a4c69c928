// An optional value held out of line: one word where std::optional would
// hold the value in place, for a rare member of a record of which there are
// millions.  Reads like std::optional; a copy copies the value.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvanekit::common {

template <class T>
class Opt_box {
 public:
  using value_type = T;

  Opt_box() noexcept = default;
  Opt_box(std::nullopt_t) noexcept {}                                 // NOLINT: as std::optional
  Opt_box(T v) : p_(std::make_unique<T>(std::move(v))) {}             // NOLINT: as std::optional
  // From anything the value can be made of, as std::optional ("u" for a string).
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, Opt_box> && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>)
  Opt_box(U&& v) : p_(std::make_unique<T>(std::forward<U>(v))) {}  // NOLINT: as std::optional
  Opt_box(std::optional<T> v) : p_(v ? std::make_unique<T>(std::move(*v)) : nullptr) {}  // NOLINT
  Opt_box(const Opt_box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Opt_box(Opt_box&&) noexcept = default;
  Opt_box& operator=(Opt_box o) noexcept {
    p_ = std::move(o.p_);
    return *this;
  }

  bool has_value() const noexcept { return p_ != nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  const T& operator*() const noexcept { return *p_; }
  const T* operator->() const noexcept { return p_.get(); }
  const T& value() const {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  operator std::optional<T>() const { return p_ ? std::optional<T>(*p_) : std::optional<T>(); }  // NOLINT

 private:
  std::unique_ptr<T> p_;
};

}  // namespace orvanekit::common
