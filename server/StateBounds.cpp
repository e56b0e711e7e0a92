/*
 * Checks a state field by field and describes the first value that breaks a limit. Check starts a
 * Walker on the whole record; Record visits the fields and Value picks the test by type, calling
 * itself for optionals, lists and maps and Record for nested records. A failing test stores its
 * problem, and each level it returns through adds one path segment, from which Failure builds the
 * message.
 */
#include "server/StateBounds.h"

#include <fmt/format.h>

#include <tuple>
#include <type_traits>
#include <vector>

#include "server/Content.h"
#include "story/rules/Limits.h"

namespace {

using records_detail::IsOptional;
using records_detail::IsTextKeyMap;
using records_detail::IsVector;

// Longest lists a game makes, with room to spare: the endless mode's yearly rewards fill the
// inventory slowest of all, one item a year.
struct ListBound {
  std::string_view field;
  std::size_t most;
};
constexpr ListBound kListBounds[] = {
    {"inventory", Rules::MOST_ITEMS_HELD},
    {"shop", 50},
    {"quests", 200},
    {"lastQuests", 1000},
    {"lastEvents", 1000},
    {"nextEvents", 100},
    {"tags", 50},
    {"variables", 500},
};
// Applies to lists and maps whose field is missing from the table above.
constexpr std::size_t kDefaultListBound = 100;

std::size_t ListBoundOf(std::string_view field) {
  for (const auto& bound : kListBounds) {
    if (bound.field == field) return bound.most;
  }
  return kDefaultListBound;
}

// Walks a record's fields, stopping at the first one out of bounds; the path is built on the way out.
class Walker {
 public:
  explicit Walker(const Balance& balance) : balance_(balance) {}

  template <class T>
  bool Value(std::string_view field, const T& value) {
    // The order of the branches matters: int32 is arithmetic too, so it must be caught before the
    // branch that accepts any number. An empty optional passes.
    if constexpr (IsOptional<T>::value) {
      return !value || Value(field, *value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return Text(field, value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      return Figure(field, value);
    } else if constexpr (std::is_arithmetic_v<T>) {
      return true;  // flags, 64-bit ids and times: nothing is counted with them
    } else if constexpr (IsVector<T>::value) {
      // The bound itself is allowed: a shop of 50 entries passes and one of 51 fails.
      if (value.size() > ListBoundOf(field)) return Fail(fmt::format("more than {} entries", ListBoundOf(field)));
      for (std::size_t i = 0; i < value.size(); ++i) {
        // Entries are checked under the list's own field name, so plain numbers or texts in a list
        // follow the limits of that name.
        if (!Value(field, value[i])) return Within(fmt::format("[{}]", i));
      }
      return true;
    } else if constexpr (IsTextKeyMap<T>::value) {
      if (value.size() > ListBoundOf(field)) return Fail(fmt::format("more than {} entries", ListBoundOf(field)));
      for (const auto& [key, mapped] : value) {
        if (!Text("key", key) || !Value(field, mapped)) return Within("." + key);
      }
      return true;
    } else {
      return Record(value);
    }
  }

  template <class T>
  bool Record(const T& record) {
    // Once good is false the && skips the remaining fields, so only one problem and one path are
    // ever recorded.
    bool good = true;
    std::apply(
        [&](const auto&... field) {
          ((good = good && (Value(field.name, record.*(field.member)) || Within(std::string(".") += field.name))), ...);
        },
        T::Fields());
    return good;
  }

  std::string Failure(std::string_view record) const {
    std::string text(record);
    // Segments were added from the innermost outwards, so they are read backwards: "[2]" then
    // ".inventory" gives "State.inventory[2]".
    for (auto segment = path_.rbegin(); segment != path_.rend(); ++segment) text += *segment;
    return text + ": " + problem_;
  }

 private:
  bool Text(std::string_view field, const std::string& text) {
    const std::size_t most =
        field == "nickName" || field == "cmNickName" ? StateBounds::kMaxNickNameBytes : StateBounds::kMaxTextBytes;
    if (text.size() > most) return Fail(fmt::format("longer than {} bytes", most));
    for (const char c : text) {
      // Where char is signed, bytes of 0x80 and above are negative and would count as below 0x20,
      // refusing every accented letter in UTF-8.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) return Fail(fmt::format("holds the control character {:#04x}", byte));
    }
    return true;
  }

  bool Figure(std::string_view field, std::int32_t value) {
    // The wide symmetric range holds unless a name below replaces it, so a new int32 field may be
    // negative until it gets a line here.
    Range range{-Balance::kFigureLimit, Balance::kFigureLimit};
    if (field == "id") return true;  // ids (tag ids are hashes) are compared, never counted
    if (field == "money" || field == "priceInStore" || field == "prize") range = balance_.money;
    if (field == "karma") range = balance_.karma;
    if (field == "rank" || field == "maxRank" || field == "minRank" || field == "cmRank") range = balance_.rank;
    if (field == "strength" || field == "vitality" || field == "agility") range = balance_.skills;
    if (field == "cmRelations") range = balance_.cmRelations;
    if (field == "debt" || field == "informer") range = {0, 1};
    if (value >= range.min && value <= range.max) return true;
    return Fail(fmt::format("{} is out of range {}..{}", value, range.min, range.max));
  }

  bool Fail(std::string problem) {
    problem_ = std::move(problem);
    return false;
  }
  bool Within(std::string segment) {
    path_.push_back(std::move(segment));
    return false;
  }

  const Balance& balance_;
  // Neither this nor the path is ever cleared, so a Walker serves for one check.
  std::string problem_;
  std::vector<std::string> path_;
};

}  // namespace

namespace StateBounds {

std::optional<std::string> Check(const State& state, const Balance& balance) {
  Walker walker(balance);
  if (walker.Record(state)) return std::nullopt;
  return walker.Failure(State::RecordName);
}

}  // namespace StateBounds
