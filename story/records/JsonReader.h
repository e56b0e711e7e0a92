// Reads parsed JSON straight into records through their field lists. A field whose key is missing
// keeps its empty value, unknown keys are skipped, and a value of the wrong type or out of range
// stops the read with the path to it ("State.crime.id: expected integer").
#pragma once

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
#include "story/records/JsonDom.h"

namespace json_detail {

// Why a read stopped: the problem and the path to the value, innermost segment first
// (".money", "[3]"). Built only on the way out of a failed read.
struct ReadFailure {
  std::string problem;
  std::vector<std::string> path;
};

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
  switch (element.kind()) {
    case JsonKind::Int64: {
      const std::int64_t value = element.Int64();
      if (!std::in_range<Int>(value)) {
        return FailOutOfRange(failure, std::to_string(value), std::numeric_limits<Int>::min(),
                              std::numeric_limits<Int>::max());
      }
      out = static_cast<Int>(value);
      return true;
    }
    case JsonKind::Uint64: {
      const std::uint64_t value = element.Uint64();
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
  if (element.kind() != JsonKind::Object) return Fail(failure, "expected object");
  constexpr auto& readers = kFieldReaders<T>;
  constexpr std::size_t count = readers.size();
  // Senders usually write the keys in field order, so the search starts after the last match.
  std::size_t expected = 0;
  return element.EachMember([&](std::string_view key, Element value) {
    std::size_t found = count;
    for (std::size_t step = 0; step < count; ++step) {
      const std::size_t i = (expected + step) % count;
      if (readers[i].name == key) {
        found = i;
        break;
      }
    }
    if (found == count) return true;  // a key this record does not know
    if (!readers[found].read(value, record, failure)) {
      failure.path.push_back(std::string(".").append(readers[found].name));
      return false;
    }
    expected = found + 1;
    return true;
  });
}

template <class T>
bool ReadValue(Element element, T& out, ReadFailure& failure) {
  if constexpr (records_detail::IsOptional<T>::value) {
    if (element.kind() == JsonKind::Null) {
      out.reset();
      return true;
    }
    return ReadValue(element, out.emplace(), failure);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (element.kind() != JsonKind::Bool) return Fail(failure, "expected boolean");
    out = element.Bool();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(element, out, failure);
  } else if constexpr (std::is_floating_point_v<T>) {
    switch (element.kind()) {
      case JsonKind::Double:
        out = static_cast<T>(element.Double());
        return true;
      case JsonKind::Int64:
        out = static_cast<T>(element.Int64());
        return true;
      case JsonKind::Uint64:
        out = static_cast<T>(element.Uint64());
        return true;
      default:
        return Fail(failure, "expected number");
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (element.kind() != JsonKind::String) return Fail(failure, "expected text");
    out = element.String();
    return true;
  } else if constexpr (records_detail::IsVector<T>::value) {
    if (element.kind() != JsonKind::Array) return Fail(failure, "expected array");
    out.clear();
    out.reserve(element.Size());
    return element.EachItem([&](Element item) {
      if (ReadValue(item, out.emplace_back(), failure)) return true;
      failure.path.push_back("[" + std::to_string(out.size() - 1) + "]");
      return false;
    });
  } else if constexpr (records_detail::IsTextKeyMap<T>::value) {
    if (element.kind() != JsonKind::Object) return Fail(failure, "expected object");
    out.clear();
    return element.EachMember([&](std::string_view key, Element value) {
      typename T::mapped_type mapped{};
      if (!ReadValue(value, mapped, failure)) {
        failure.path.push_back(std::string(".").append(key));
        return false;
      }
      out.insert_or_assign(std::string(key), std::move(mapped));  // a repeated key: the last one counts
      return true;
    });
  } else if constexpr (WireRecord<T>) {
    return ReadRecord(element, out, failure);
  } else {
    static_assert(records_detail::kUnsupported<T>, "no JSON form for this type");
  }
}

}  // namespace json_detail
