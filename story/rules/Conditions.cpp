/*
 * Decides whether an answer variant is offered by walking its conditions in order and stopping at
 * the first one that settles the matter. A condition with a numeric value is tested against the
 * figure table, or against a count of held items for "other_legal". One with a non-numeric value
 * can hold only as a "PerkCat" test. IsOffered builds the table from the state and hands the work
 * to DecideOffer.
 */
#include "story/rules/Conditions.h"

#include <algorithm>

#include "story/rules/Numbers.h"

namespace Rules {

std::optional<bool> Compare(std::string_view op, std::int32_t figure, std::int32_t value) {
  if (op == "<") return figure < value;
  if (op == ">") return figure > value;
  if (op == "==") return figure == value;
  if (op == "!=") return figure != value;
  return std::nullopt;
}

// A missing figure is not treated as 0: "<" 5 fails here, though Compare("<", 0, 5) is true.
bool HoldsWithoutFigure(std::string_view op, std::int32_t value) {
  if (op == "<") return value == 1;
  if (op == "==") return value == 0;
  if (op == "!=") return value != 0;
  return false;
}

OfferDecision DecideOffer(const FigureTable& figures, const List<Item>& inventory,
                          const List<EventCondition>& conditions) {
  OfferDecision decision;
  if (!conditions || conditions->empty()) {
    decision.offered = true;
    return decision;
  }
  for (const EventCondition& condition : *conditions) {
    const std::string_view name = condition.variableName ? std::string_view(*condition.variableName) : "";
    const std::string_view op = condition._operator ? std::string_view(*condition._operator) : "";
    if (const std::optional<std::int32_t> value = ReadInt(condition.value)) {
      if (name != "other_legal") {
        const auto figure = figures.find(name);
        // An unknown operator counts as not holding, so the walk goes on to the next condition.
        const bool holds = figure != figures.end() ? Compare(op, figure->second, *value).value_or(false)
                                                   : HoldsWithoutFigure(op, *value);
        if (holds) {
          decision.offered = true;
          return decision;
        }
        continue;
      }
      const std::optional<std::int32_t> itemId = ReadInt(condition.variableValue);
      // Only the first unreadable id is kept; later ones leave it alone. The count then stays 0,
      // so "<" 1 still holds and ">" 0 fails.
      if (!itemId && !decision.itemIdUnread) {
        decision.itemIdUnread = true;
        decision.unreadItemId = condition.variableValue;
      }
      std::int32_t count = 0;
      if (itemId && inventory) {
        count = static_cast<std::int32_t>(
            std::count_if(inventory->begin(), inventory->end(), [&](const Item& item) { return item.id == *itemId; }));
      }
      // The first "other_legal" condition with a known operator ends the walk even when false, so
      // later conditions are not looked at. An earlier condition that held has already returned
      // true.
      if (const std::optional<bool> result = Compare(op, count, *value)) {
        decision.offered = *result;
        return decision;
      }
      continue;
    }
    // A condition whose value is a name: "PerkCat" == a category the character holds items of.
    if (op == "==" && name == "PerkCat" && condition.value && figures.contains(*condition.value)) {
      decision.offered = true;
      return decision;
    }
  }
  return decision;
}

bool IsOffered(const State& state, const List<EventCondition>& conditions) {
  if (!conditions || conditions->empty()) return true;
  return DecideOffer(Figures(state), state.inventory, conditions).offered;
}

}  // namespace Rules
