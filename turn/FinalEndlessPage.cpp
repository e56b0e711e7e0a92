/*
 * Fills the endless mode's end page from the current state, reports that the end was shown, and
 * reports the months served as the record before the base class's Show runs.
 */
#include "turn/FinalEndlessPage.h"

#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/TurnText.h"
#include "turn/VariableTranslator.h"

void FinalEndlessPage::RemapReferences(const ObjectRemap& remap) {
  remap.Map(Name);
  remap.Map(info);
  remap.Map(score);
}

void FinalEndlessPage::Show() {
  SaveManager::ReportEndShown();
  const State& state = DataManager::state();
  if (Name) Name->text = TurnText::FullName(state);
  if (info) {
    info->text = FinalPageController::PLACEHOLDER;
    info->text = LocalizationManager::Localize("character_age") + ": " + std::to_string(state.age) + "\n" +
                 LocalizationManager::Localize("spent_in_prison") + ": " +
                 VariableTranslator::Term2String(state.termCounter) + " x 100\n" +
                 LocalizationManager::Localize("max_rank") + ": " + VariableTranslator::Rank2String(state.maxRank);
  }
  if (score) {
    // Both factors are widened to 64 bits before the multiplication, so a long game cannot
    // overflow it. Twelve months give 12 x 100 = 1200.
    score->text = LocalizationManager::Localize(
        "score", {static_cast<std::int64_t>(state.termCounter) * static_cast<std::int64_t>(SCORE_PER_MONTH)});
  }
  gameObject()->SetActive(true);
  SaveManager::ReportRecord(state.termCounter);
  WindowController::Show();
}
