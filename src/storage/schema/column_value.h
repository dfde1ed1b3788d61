#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace corvane::schema {

// One field of a companion: absent, or present with a value. For a nullable column T is an
// optional, so a present value may be empty and then writes NULL; for a NOT NULL column T is the
// plain value type, so a present NULL cannot be expressed. Default-constructed means absent.
template <class T>
class ColumnValue {
 public:
  ColumnValue() = default;
  template <class U>
    requires(!std::same_as<std::remove_cvref_t<U>, ColumnValue> && std::constructible_from<T, U>)
  ColumnValue(U&& value) : value_(std::in_place, std::forward<U>(value)) {}

  bool present() const { return value_.has_value(); }
  // Only for a present value.
  const T& value() const { return *value_; }

  bool operator==(const ColumnValue&) const = default;

 private:
  std::optional<T> value_;
};

} // namespace corvane::schema
