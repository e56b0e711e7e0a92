/*
 * Fills the star bars from the figure the selected variant depends on, then leaves the price, the
 * warning and the opening to the base window.
 */
#include "turn/IncrLuckWithStats.h"

#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"

int IncrLuckWithStats::Figure(const std::string& depStat) {
  const State& state = DataManager::state();
  if (depStat == "strength") return state.strength;
  if (depStat == "vitality") return state.vitality;
  return state.agility;
}

void IncrLuckWithStats::Show() {
  const std::string depStat = DataManager::selected().depStat.value_or("");
  // Full at a figure of 6; the chance runs from 0.2 with nothing to 0.8 at 6 and above.
  const float figure = static_cast<float>(Figure(depStat)) / 6.0f;
  // Held between 0 and 1: a figure of 3 gives 0.5, one of 9 gives 1.5 and becomes 1. An existing
  // bar's own value replaces this.
  float filled = figure < 0 ? 0.0f : (figure > 1 ? 1.0f : figure);
  if (stat) {
    stat->Value(figure);
    filled = stat->Value();
  }
  // Half a bar gives (3 + 2) / 10 = 0.5.
  if (chance) chance->Value((filled * 6 + 2) / 10);
  if (statLabel) statLabel->text = LocalizationManager::Localize(depStat);
  IncrLuckController::Show();
}

void IncrLuckWithStats::RemapReferences(const ObjectRemap& remap) {
  IncrLuckController::RemapReferences(remap);
  remap.Map(chance);
  remap.Map(stat);
  remap.Map(statLabel);
}
