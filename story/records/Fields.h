// The field list that every wire record declares once, and from which the JSON reader and writer are
// both generated: a field cannot be read without being written, nor written under another name.
// Also the nullable shapes that records use, so that null stays distinct from empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// A text that may be null. Compares with plain strings: `state.status == "alive"` is false for null.
// (Not `Text`: that is the UI's text widget, and both meet in most game files.)
using OptionalText = std::optional<std::string>;
// A JSON array that may be null.
template <class T>
using List = std::optional<std::vector<T>>;
// A JSON object that may be null; keys are texts, lookups take a string_view.
template <class V>
using TextMap = std::optional<std::map<std::string, V, std::less<>>>;

template <class Record, class Member>
struct Field {
  std::string_view name;
  Member Record::*member;
};

namespace records_detail {

// The leading int lets the macro below put a comma before every entry.
template <class... Fields>
constexpr auto FieldList(int, Fields... fields) {
  return std::tuple<Fields...>{fields...};
}

// Converts to any member type, so that `T{AnyMember{}, ...}` finds how many members an aggregate has.
struct AnyMember {
  template <class U>
  operator U() const noexcept;
};

template <class T, class... Filled>
consteval std::size_t CountMembers() {
  if constexpr (requires { T{Filled{}..., AnyMember{}}; }) {
    return CountMembers<T, Filled..., AnyMember>();
  } else {
    return sizeof...(Filled);
  }
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsTextKeyMap : std::false_type {};
template <class V, class C, class A>
struct IsTextKeyMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class>
inline constexpr bool kUnsupported = false;

}  // namespace records_detail

// A record: an aggregate that lists its fields with MORVANE_FIELDS.
template <class T>
concept WireRecord = requires {
  { T::RecordName } -> std::convertible_to<std::string_view>;
  T::Fields();
};

// Every member of a record must be in its field list, or it would silently vanish on a round trip.
template <WireRecord T>
constexpr bool ListsEveryMember() {
  return records_detail::CountMembers<T>() == std::tuple_size_v<decltype(T::Fields())>;
}

// MORVANE_FIELDS(Type, a, b, c) inside a record lists its fields in wire order; each JSON key is
// the member's own name.
#define MORVANE_FIELDS(Type, ...)                                                                      \
  static constexpr std::string_view RecordName = #Type;                                                \
  static constexpr auto Fields() {                                                                     \
    using Self_ = Type;                                                                                \
    return ::records_detail::FieldList(0 MORVANE_FIELDS_FOR_EACH_(MORVANE_FIELD_ENTRY_, __VA_ARGS__)); \
  }

#define MORVANE_FIELD_ENTRY_(name) \
  , ::Field<Self_, decltype(Self_::name)> { #name, &Self_::name }

// A bounded recursive macro expansion (up to 256 fields).
#define MORVANE_FIELDS_PARENS_ ()
#define MORVANE_FIELDS_EXPAND_(...) \
  MORVANE_FIELDS_EXPAND4_(MORVANE_FIELDS_EXPAND4_(MORVANE_FIELDS_EXPAND4_(MORVANE_FIELDS_EXPAND4_(__VA_ARGS__))))
#define MORVANE_FIELDS_EXPAND4_(...) \
  MORVANE_FIELDS_EXPAND3_(MORVANE_FIELDS_EXPAND3_(MORVANE_FIELDS_EXPAND3_(MORVANE_FIELDS_EXPAND3_(__VA_ARGS__))))
#define MORVANE_FIELDS_EXPAND3_(...) \
  MORVANE_FIELDS_EXPAND2_(MORVANE_FIELDS_EXPAND2_(MORVANE_FIELDS_EXPAND2_(MORVANE_FIELDS_EXPAND2_(__VA_ARGS__))))
#define MORVANE_FIELDS_EXPAND2_(...) \
  MORVANE_FIELDS_EXPAND1_(MORVANE_FIELDS_EXPAND1_(MORVANE_FIELDS_EXPAND1_(MORVANE_FIELDS_EXPAND1_(__VA_ARGS__))))
#define MORVANE_FIELDS_EXPAND1_(...) __VA_ARGS__
#define MORVANE_FIELDS_FOR_EACH_(macro, ...) \
  __VA_OPT__(MORVANE_FIELDS_EXPAND_(MORVANE_FIELDS_FOR_EACH_HELPER_(macro, __VA_ARGS__)))
#define MORVANE_FIELDS_FOR_EACH_HELPER_(macro, first, ...) \
  macro(first) __VA_OPT__(MORVANE_FIELDS_FOR_EACH_AGAIN_ MORVANE_FIELDS_PARENS_(macro, __VA_ARGS__))
#define MORVANE_FIELDS_FOR_EACH_AGAIN_() MORVANE_FIELDS_FOR_EACH_HELPER_
