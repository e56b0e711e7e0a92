// The JSON form of every wire record, in both directions, driven by the record's field list.
// Writing emits every field in list order, null for an absent text, list, map or record, and no
// whitespace. Reading never throws: a bad text gives a failure naming the record and field path.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "story/records/Fields.h"
#include "story/records/JsonReader.h"
#include "platform/json/JsonWriter.h"
#include "story/records/Result.h"

namespace json_detail {

template <class T>
void WriteValue(JsonWriter& writer, const T& value) {
  if constexpr (records_detail::IsOptional<T>::value) {
    if (value) {
      WriteValue(writer, *value);
    } else {
      writer.Null();
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    writer.Bool(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    writer.Int(value);
  } else if constexpr (std::is_integral_v<T>) {
    writer.Uint(value);
  } else if constexpr (std::is_same_v<T, float>) {
    writer.Float(value);
  } else if constexpr (std::is_same_v<T, double>) {
    writer.Double(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    writer.String(value);
  } else if constexpr (records_detail::IsVector<T>::value) {
    writer.BeginArray();
    for (const auto& item : value) WriteValue(writer, item);
    writer.EndArray();
  } else if constexpr (records_detail::IsTextKeyMap<T>::value) {
    writer.BeginObject();
    for (const auto& [key, mapped] : value) {
      writer.Key(key);
      WriteValue(writer, mapped);
    }
    writer.EndObject();
  } else if constexpr (WireRecord<T>) {
    static_assert(ListsEveryMember<T>(), "a member of this record is missing from its MORVANE_FIELDS list");
    writer.BeginObject();
    std::apply(
        [&](const auto&... field) { ((writer.PlainKey(field.name), WriteValue(writer, value.*(field.member))), ...); },
        T::Fields());
    writer.EndObject();
  } else {
    static_assert(records_detail::kUnsupported<T>, "no JSON form for this type");
  }
}

}  // namespace json_detail

// Reads a record from JSON text. Missing keys leave empty values, unknown keys are ignored, JSON
// null stays null; anything else that does not fit fails with e.g. "State.crime.id: expected integer".
template <WireRecord T>
Result<T> ReadJson(std::string_view text) {
  json_detail::Element root;
  if (std::string problem = json_detail::ParseDocument(text, root); !problem.empty()) {
    return Result<T>::Failure(std::string(T::RecordName) + ": " + problem);
  }
  T record;
  json_detail::ReadFailure failure;
  if (!json_detail::ReadValue(root, record, failure)) {
    return Result<T>::Failure(json_detail::DescribeFailure(T::RecordName, failure));
  }
  return record;
}

// The text of the object or array at `path` (member names from the root object down) exactly as it
// stands in `text`, which must be whole JSON, such as a text ReadJson has read: what a record read from
// there reads from. Nothing when it is not there, when an object on the way names its member more than
// once (a read takes the last one) or writes a member's name with escapes.
std::optional<std::string_view> MemberText(std::string_view text, std::initializer_list<std::string_view> path);

// Appends the compact JSON of a record to out, reusing its capacity.
template <WireRecord T>
void WriteJson(const T& record, std::string& out) {
  JsonWriter writer(std::move(out));
  json_detail::WriteValue(writer, record);
  out = writer.Take();
}

template <WireRecord T>
std::string WriteJson(const T& record) {
  JsonWriter writer;
  json_detail::WriteValue(writer, record);
  return writer.Take();
}

// The same, telling whether the text reads back as the record itself: false when a text held ill-formed
// UTF-8 or a number had no JSON form, and a read of the text gives something else.
template <WireRecord T>
std::string WriteJson(const T& record, bool& readsBackTheSame) {
  JsonWriter writer;
  json_detail::WriteValue(writer, record);
  readsBackTheSame = writer.Lossless();
  return writer.Take();
}
