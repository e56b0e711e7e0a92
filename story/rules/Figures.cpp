/*
 * Builds the table of named numbers for condition tests in one pass over the inventory, counting
 * items by category and illegal ones in total.
 */
#include "story/rules/Figures.h"

#include <array>

namespace Rules {

bool IsIllegalCategory(std::string_view category) {
  static constexpr std::array<std::string_view, 4> illegal{"weapon", "alcohol", "narco", "other_illegal"};
  for (const std::string_view name : illegal) {
    if (category == name) return true;
  }
  return false;
}

FigureTable Figures(const State& state) {
  FigureTable figures{
      {"age", state.age}, {"cmrelations", state.cmRelations}, {"rank", state.rank}, {"debt", state.debt}};
  std::int32_t illegal = 0;
  if (state.inventory) {
    for (const Item& item : *state.inventory) {
      const std::string category = item.category.value_or("");
      if (IsIllegalCategory(category)) ++illegal;
      ++figures[category];
    }
  }
  // Set even when it is 0, so the entry is present: "illegalThings" < 3 holds with no items, while
  // "weapon" < 3 fails because that category has no entry.
  figures["illegalThings"] = illegal;
  return figures;
}

}  // namespace Rules
