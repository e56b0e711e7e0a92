/*
 * Compares whole numbers taken from a game state with conditions kept as text. Figures gathers the
 * counts in one table, and both deciders look names up in it. Offered returns true at the first
 * condition that holds, while AllHold returns false at the first that does not, and reads values
 * such as money and variables straight from the state. The two treat an unknown name differently,
 * so their lookups cannot be merged without changing results.
 */
#include "server/VariantOffer.h"

#include <charconv>
#include <optional>

namespace {

// Gives a number only when the whole text is one: "12" and "+12" read as 12, while "12a", " 12",
// an empty text or a number too large for int give nothing.
std::optional<int> ReadInt(const OptionalText& text) {
  if (!text || text->empty()) return std::nullopt;
  int value = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  // from_chars accepts a minus sign but no plus, so a leading plus is stepped over first.
  if (*begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool Compare(int s, std::string_view op, int v) {
  if (op == "<") return s < v;
  if (op == ">") return s > v;
  if (op == "==") return s == v;
  if (op == "!=") return s != v;
  return false;
}

int CountItems(const State& state, int id) {
  int count = 0;
  if (state.inventory) {
    for (const auto& item : *state.inventory) count += item.id == id ? 1 : 0;
  }
  return count;
}

}  // namespace

namespace VariantOffer {

bool IsIllegalCategory(std::string_view category) {
  return category == "weapon" || category == "alcohol" || category == "narco" || category == "other_illegal";
}

FigureTable Figures(const State& state) {
  FigureTable figures{
      {"age", state.age}, {"cmrelations", state.cmRelations}, {"rank", state.rank}, {"debt", state.debt}};
  int illegal = 0;
  if (state.inventory) {
    for (const auto& item : *state.inventory) {
      const std::string category = item.category.value_or("");
      if (IsIllegalCategory(category)) ++illegal;
      // An item without a category is counted under the empty name.
      ++figures[category];
    }
  }
  figures["illegalThings"] = illegal;
  return figures;
}

bool Offered(const State& state, const List<EventCondition>& conditions) {
  if (!conditions || conditions->empty()) return true;
  const auto figures = Figures(state);
  for (const auto& condition : *conditions) {
    const std::string op = condition._operator.value_or("");
    const std::string name = condition.variableName.value_or("");
    if (const auto v = ReadInt(condition.value)) {
      if (name == "other_legal") {
        if (op != "<" && op != ">" && op != "==" && op != "!=") continue;
        const auto id = ReadInt(condition.variableValue);
        // Returns at once, so later conditions have no say; an unreadable id counts as no items
        // held.
        return Compare(id ? CountItems(state, *id) : 0, op, *v);
      }
      const auto found = figures.find(name);
      bool holds = false;
      if (found != figures.end()) {
        holds = Compare(found->second, op, *v);
      } else {
        // A name absent from the table is not simply zero: "< 1", "== 0" and "!= 3" hold, but "<
        // 5" does not.
        holds = (op == "<" && *v == 1) || (op == "==" && *v == 0) || (op == "!=" && *v != 0);
      }
      if (holds) return true;
    } else if (op == "==" && name == "PerkCat" && figures.contains(condition.value.value_or(""))) {
      return true;
    }
  }
  return false;
}

bool AllHold(const State& state, const std::vector<EventCondition>& conditions) {
  if (conditions.empty()) return true;
  return AllHold(state, conditions, Figures(state));
}

bool AllHold(const State& state, const std::vector<EventCondition>& conditions, const FigureTable& figures) {
  for (const auto& condition : conditions) {
    const std::string name = condition.variableName.value_or("");
    const auto v = ReadInt(condition.value);
    // A condition without a readable number fails the whole list.
    if (!v) return false;
    int s = 0;
    if (name == "money") {
      s = state.money;
    } else if (name == "karma") {
      s = state.karma;
    } else if (name == "informer") {
      s = state.informer;
    } else if (name == "strength") {
      s = state.strength;
    } else if (name == "vitality") {
      s = state.vitality;
    } else if (name == "agility") {
      s = state.agility;
    } else if (name == "termCounter") {
      s = state.termCounter;
    } else if (name == "months_left") {
      s = state.term - state.termCounter;
    } else if (name == "step") {
      s = state.step;
    } else if (name.starts_with("var:")) {
      // A variable that is not set leaves s at 0, as does a name found nowhere, so "< 5" holds
      // here though Offered would refuse it.
      if (state.variables) {
        const auto found = state.variables->find(name.substr(4));
        if (found != state.variables->end()) s = found->second;
      }
    } else if (const auto found = figures.find(name); found != figures.end()) {
      s = found->second;
    }
    if (!Compare(s, condition._operator.value_or(""), *v)) return false;
  }
  return true;
}

}  // namespace VariantOffer
