// A value or the text of why there is none. Readers of outside input return it instead of throwing,
// so a bad answer or file is a branch at the caller, never an exception crossing components.
#pragma once

#include <string>
#include <utility>
#include <variant>

template <class T>
class Result {
 public:
  Result(T value) : content_(std::in_place_index<0>, std::move(value)) {}

  static Result Failure(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

  bool Ok() const { return content_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  // Only for a result that is Ok().
  T& Value() & { return std::get<0>(content_); }
  const T& Value() const& { return std::get<0>(content_); }
  T&& Value() && { return std::get<0>(std::move(content_)); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  // Empty for a result that is Ok().
  const std::string& Error() const {
    static const std::string none;
    const auto* error = std::get_if<1>(&content_);
    return error ? *error : none;
  }

 private:
  template <std::size_t I, class V>
  Result(std::in_place_index_t<I> index, V&& v) : content_(index, std::forward<V>(v)) {}

  std::variant<T, std::string> content_;
};
