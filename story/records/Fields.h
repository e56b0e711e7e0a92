// The field list that every wire record declares once, and from which the JSON reader and writer are
// both generated: a field cannot be read without being written, nor written under another name.
// Also the nullable shapes that records use, so that null stays distinct from empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// A text that may be null. Compares with plain strings: `state.status == "alive"` is false for null.
// (Not `Text`: that is the UI's text widget, and both meet in most game files.)
using OptionalText = std::optional<std::string>;
// A JSON array that may be null.
template <class T>
using List = std::optional<std::vector<T>>;
// A JSON object's members in the order they came: a state read and written back sends its story
// variables in the server's order. Lookups go through the members (a state has a few dozen).
template <class V>
class OrderedTextMap {
 public:
  using key_type = std::string;
  using mapped_type = V;
  using value_type = std::pair<std::string, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedTextMap() = default;
  OrderedTextMap(std::initializer_list<value_type> members) {
    for (const auto& [key, value] : members) insert_or_assign(key, value);
  }

  iterator begin() { return members_.begin(); }
  iterator end() { return members_.end(); }
  const_iterator begin() const { return members_.begin(); }
  const_iterator end() const { return members_.end(); }
  std::size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  void clear() { members_.clear(); }

  iterator find(std::string_view key) {
    for (auto it = members_.begin(); it != members_.end(); ++it) {
      if (it->first == key) return it;
    }
    return members_.end();
  }
  const_iterator find(std::string_view key) const { return const_cast<OrderedTextMap*>(this)->find(key); }
  bool contains(std::string_view key) const { return find(key) != end(); }
  std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
  const V& at(std::string_view key) const {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("no member " + std::string(key));
    return it->second;
  }
  // A new key goes last; a known one keeps its place.
  V& operator[](std::string_view key) {
    if (const auto it = find(key); it != end()) return it->second;
    return members_.emplace_back(std::string(key), V{}).second;
  }
  void insert_or_assign(std::string key, V value) {
    if (const auto it = find(key); it != end()) {
      it->second = std::move(value);
      return;
    }
    members_.emplace_back(std::move(key), std::move(value));
  }
  std::size_t erase(std::string_view key) {
    const auto it = find(key);
    if (it == end()) return 0;
    members_.erase(it);
    return 1;
  }

  bool operator==(const OrderedTextMap&) const = default;

 private:
  std::vector<value_type> members_;
};

// A JSON object that may be null; keys are texts, lookups take a string_view.
template <class V>
using TextMap = std::optional<OrderedTextMap<V>>;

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
template <class V>
struct IsTextKeyMap<OrderedTextMap<V>> : std::true_type {};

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
