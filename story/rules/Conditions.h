// Conditions on the character's figures, and the rule for which answer variants an event offers:
// any one condition holding is enough, except that a condition on "other_legal" (copies of one
// item kind held) decides alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "story/records/Records.h"
#include "story/rules/Figures.h"

namespace Rules {

// figure <op> value for "<", ">", "==" and "!="; nullopt for any other operator.
std::optional<bool> Compare(std::string_view op, std::int32_t figure, std::int32_t value);

// The same for a figure the character does not have: "<" holds for 1 only, "==" for 0, "!=" for
// anything but 0, ">" and the rest never.
bool HoldsWithoutFigure(std::string_view op, std::int32_t value);

struct OfferDecision {
  bool offered = false;
  // Whether an "other_legal" condition met on the way names no item id (it counts no item), and
  // what the first one names instead; the caller decides whether to say so.
  bool itemIdUnread = false;
  OptionalText unreadItemId;
};

// Whether a variant with these conditions is offered to a character with these figures and items.
OfferDecision DecideOffer(const FigureTable& figures, const List<Item>& inventory,
                          const List<EventCondition>& conditions);

// The same from the state alone.
bool IsOffered(const State& state, const List<EventCondition>& conditions);

}  // namespace Rules
