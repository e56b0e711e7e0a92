// Reads parsed JSON straight into records through their field lists. A field whose key is missing
// keeps its empty value, unknown keys are skipped, and a value of the wrong type or out of range
// stops the read with the path to it ("State.crime.id: expected integer").
#pragma once

#include <simdjson.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "story/records/Fields.h"

namespace json_detail {

using Element = simdjson::dom::element;

// Why a read stopped: the problem and the path to the value, innermost segment first
// (".money", "[3]"). Built only on the way out of a failed read.
struct ReadFailure {
  std::string problem;
  std::vector<std::string> path;
};

// Parses text on this thread's reusable parser. The root stays valid until the next parse on the
// same thread. Returns an empty text on success, otherwise what is wrong with the text.
std::string ParseDocument(std::string_view text, Element& root);

// "State.crime.id: expected integer".
std::string DescribeFailure(std::string_view recordName, const ReadFailure& failure);

inline bool Fail(ReadFailure& failure, std::string problem) {
  failure.problem = std::move(problem);
  return false;
}

// "integer 3000000000 out of range -2147483648..2147483647".
bool FailOutOfRange(ReadFailure& failure, std::string value, std::int64_t min, std::uint64_t max);

template <class Int>
bool ReadInteger(Element element, Int& out, ReadFailure& failure) {
  switch (element.type()) {
    case simdjson::dom::element_type::INT64: {
      const std::int64_t value = element.get_int64().value_unsafe();
      if (!std::in_range<Int>(value)) {
        return FailOutOfRange(failure, std::to_string(value), std::numeric_limits<Int>::min(),
                              std::numeric_limits<Int>::max());
      }
      out = static_cast<Int>(value);
      return true;
    }
    case simdjson::dom::element_type::UINT64: {
      const std::uint64_t value = element.get_uint64().value_unsafe();
      if (!std::in_range<Int>(value)) {
        return FailOutOfRange(failure, std::to_string(value), std::numeric_limits<Int>::min(),
                              std::numeric_limits<Int>::max());
      }
      out = static_cast<Int>(value);
      return true;
    }
    default:
      return Fail(failure, "expected integer");
  }
}

template <class T>
bool ReadValue(Element element, T& out, ReadFailure& failure);

template <class T, std::size_t I>
bool ReadFieldAt(Element element, T& record, ReadFailure& failure) {
  constexpr auto field = std::get<I>(T::Fields());
  return ReadValue(element, record.*(field.member), failure);
}

template <class T>
struct FieldReader {
  std::string_view name;
  bool (*read)(Element, T&, ReadFailure&);
};

template <class T, std::size_t... I>
constexpr auto MakeFieldReaders(std::index_sequence<I...>) {
  return std::array<FieldReader<T>, sizeof...(I)>{FieldReader<T>{std::get<I>(T::Fields()).name, &ReadFieldAt<T, I>}...};
}

template <class T>
inline constexpr auto kFieldReaders =
    MakeFieldReaders<T>(std::make_index_sequence<std::tuple_size_v<decltype(T::Fields())>>{});

template <class T>
bool ReadRecord(Element element, T& record, ReadFailure& failure) {
  static_assert(ListsEveryMember<T>(), "a member of this record is missing from its MORVANE_FIELDS list");
  simdjson::dom::object object;
  if (element.get_object().get(object) != simdjson::SUCCESS) return Fail(failure, "expected object");
  constexpr auto& readers = kFieldReaders<T>;
  constexpr std::size_t count = readers.size();
  // Senders usually write the keys in field order, so the search starts after the last match.
  std::size_t expected = 0;
  for (const auto [key, value] : object) {
    std::size_t found = count;
    for (std::size_t step = 0; step < count; ++step) {
      const std::size_t i = (expected + step) % count;
      if (readers[i].name == key) {
        found = i;
        break;
      }
    }
    if (found == count) continue;  // a key this record does not know
    if (!readers[found].read(value, record, failure)) {
      failure.path.push_back(std::string(".").append(readers[found].name));
      return false;
    }
    expected = found + 1;
  }
  return true;
}

template <class T>
bool ReadValue(Element element, T& out, ReadFailure& failure) {
  using simdjson::dom::element_type;
  if constexpr (records_detail::IsOptional<T>::value) {
    if (element.is_null()) {
      out.reset();
      return true;
    }
    return ReadValue(element, out.emplace(), failure);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (element.type() != element_type::BOOL) return Fail(failure, "expected boolean");
    out = element.get_bool().value_unsafe();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(element, out, failure);
  } else if constexpr (std::is_floating_point_v<T>) {
    switch (element.type()) {
      case element_type::DOUBLE:
        out = static_cast<T>(element.get_double().value_unsafe());
        return true;
      case element_type::INT64:
        out = static_cast<T>(element.get_int64().value_unsafe());
        return true;
      case element_type::UINT64:
        out = static_cast<T>(element.get_uint64().value_unsafe());
        return true;
      default:
        return Fail(failure, "expected number");
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (element.type() != element_type::STRING) return Fail(failure, "expected text");
    out = element.get_string().value_unsafe();
    return true;
  } else if constexpr (records_detail::IsVector<T>::value) {
    simdjson::dom::array array;
    if (element.get_array().get(array) != simdjson::SUCCESS) return Fail(failure, "expected array");
    out.clear();
    out.reserve(array.size());
    for (const Element item : array) {
      if (!ReadValue(item, out.emplace_back(), failure)) {
        failure.path.push_back("[" + std::to_string(out.size() - 1) + "]");
        return false;
      }
    }
    return true;
  } else if constexpr (records_detail::IsTextKeyMap<T>::value) {
    simdjson::dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS) return Fail(failure, "expected object");
    out.clear();
    for (const auto [key, value] : object) {
      typename T::mapped_type mapped{};
      if (!ReadValue(value, mapped, failure)) {
        failure.path.push_back(std::string(".").append(key));
        return false;
      }
      out.insert_or_assign(std::string(key), std::move(mapped));  // a repeated key: the last one counts
    }
    return true;
  } else if constexpr (WireRecord<T>) {
    return ReadRecord(element, out, failure);
  } else {
    static_assert(records_detail::kUnsupported<T>, "no JSON form for this type");
  }
}

}  // namespace json_detail
