// The parsed JSON that the record reader walks. The desktop and the server parse with simdjson; the web
// build, for which simdjson has no build here, with nlohmann's parser keeping members in text order.
// Both give the same view of a value: its kind, its scalar, its members in text order, its items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(MORVANE_JSON_NLOHMANN)
#include <nlohmann/json.hpp>
#else
#include <simdjson.h>
#endif

namespace json_detail {

enum class JsonKind { Null, Bool, Int64, Uint64, Double, String, Array, Object };

#if defined(MORVANE_JSON_NLOHMANN)

class Element {
 public:
  using Document = nlohmann::ordered_json;

  Element() = default;
  explicit Element(const Document* value) : value_(value) {}

  JsonKind kind() const {
    switch (value_->type()) {
      case Document::value_t::boolean:
        return JsonKind::Bool;
      case Document::value_t::number_integer:
        return JsonKind::Int64;
      case Document::value_t::number_unsigned:
        // simdjson's kinds: an integer is signed while it fits.
        return value_->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX) ? JsonKind::Int64
                                                                                     : JsonKind::Uint64;
      case Document::value_t::number_float:
        return JsonKind::Double;
      case Document::value_t::string:
        return JsonKind::String;
      case Document::value_t::array:
        return JsonKind::Array;
      case Document::value_t::object:
        return JsonKind::Object;
      default:
        return JsonKind::Null;
    }
  }
  bool Bool() const { return value_->get<bool>(); }
  std::int64_t Int64() const { return value_->get<std::int64_t>(); }
  std::uint64_t Uint64() const { return value_->get<std::uint64_t>(); }
  double Double() const { return value_->get<double>(); }
  std::string_view String() const { return value_->get_ref<const std::string&>(); }
  std::size_t Size() const { return value_->size(); }

  // f(std::string_view key, Element value) returning false stops the walk (and the walk returns false).
  template <class F>
  bool EachMember(F&& f) const {
    for (const auto& [key, value] : value_->items()) {
      if (!f(std::string_view(key), Element(&value))) return false;
    }
    return true;
  }
  template <class F>
  bool EachItem(F&& f) const {
    for (const Document& item : *value_) {
      if (!f(Element(&item))) return false;
    }
    return true;
  }

 private:
  const Document* value_ = nullptr;
};

#else

class Element {
 public:
  Element() = default;
  explicit Element(simdjson::dom::element value) : value_(value) {}

  JsonKind kind() const {
    using simdjson::dom::element_type;
    switch (value_.type()) {
      case element_type::BOOL:
        return JsonKind::Bool;
      case element_type::INT64:
        return JsonKind::Int64;
      case element_type::UINT64:
        return JsonKind::Uint64;
      case element_type::DOUBLE:
        return JsonKind::Double;
      case element_type::STRING:
        return JsonKind::String;
      case element_type::ARRAY:
        return JsonKind::Array;
      case element_type::OBJECT:
        return JsonKind::Object;
      default:
        return JsonKind::Null;
    }
  }
  bool Bool() const { return value_.get_bool().value_unsafe(); }
  std::int64_t Int64() const { return value_.get_int64().value_unsafe(); }
  std::uint64_t Uint64() const { return value_.get_uint64().value_unsafe(); }
  double Double() const { return value_.get_double().value_unsafe(); }
  std::string_view String() const { return value_.get_string().value_unsafe(); }
  std::size_t Size() const {
    simdjson::dom::array array;
    return value_.get_array().get(array) == simdjson::SUCCESS ? array.size() : 0;
  }

  // f(std::string_view key, Element value) returning false stops the walk (and the walk returns false).
  template <class F>
  bool EachMember(F&& f) const {
    simdjson::dom::object object;
    if (value_.get_object().get(object) != simdjson::SUCCESS) return false;
    for (const auto [key, value] : object) {
      if (!f(key, Element(value))) return false;
    }
    return true;
  }
  template <class F>
  bool EachItem(F&& f) const {
    simdjson::dom::array array;
    if (value_.get_array().get(array) != simdjson::SUCCESS) return false;
    for (const simdjson::dom::element item : array) {
      if (!f(Element(item))) return false;
    }
    return true;
  }

 private:
  simdjson::dom::element value_;
};

#endif

// Parses text on this thread's reusable parser. The root stays valid until the next parse on the
// same thread. Returns an empty text on success, otherwise what is wrong with the text.
std::string ParseDocument(std::string_view text, Element& root);

}  // namespace json_detail
