#include "turn/InfoController.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/VariableTranslator.h"

void InfoController::Awake() {
  RefreshRank();
  RefreshTerm();
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] {
    RefreshRank();
    RefreshTerm();
  });
}

void InfoController::OnDestroy() { languageChange_.Reset(); }

void InfoController::RefreshRank() {
  const std::int32_t rank = DataManager::state().rank;
  if (rankSlider) rankSlider->SetValue(std::clamp(static_cast<float>(rank) / FULL_RANK, 0.0f, 1.0f));
  if (rankText) rankText->text = LocalizationManager::Localize("rank") + ": " + VariableTranslator::Rank2String(rank);
}

void InfoController::RefreshTerm() {
  const State& state = DataManager::state();
  const bool endless = DataManager::IsEndless();
  const std::int32_t months = endless ? state.termCounter : state.term - state.termCounter;
  if (termText) {
    // The endless mode counts up the time served, the others count down the time left.
    termText->text = LocalizationManager::Localize(endless ? "endless_term" : "character_term") + ": " +
                     VariableTranslator::Term2String(months);
  }
  if (termSlider) {
    float fill = 0;
    if (endless) {
      fill = VariableTranslator::TermToEndless(state.termCounter);
    } else if (state.term != 0) {
      // A state without a sentence (none loaded yet) leaves the bar empty instead of dividing by zero.
      fill = static_cast<float>(state.term - state.termCounter) / static_cast<float>(state.term);
    }
    termSlider->SetValue(fill);
  }
}

void InfoController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(rankText);
  remap.Map(termText);
  remap.Map(rankSlider);
  remap.Map(termSlider);
}

void InfoController::Show() { WindowController::Show(); }

void InfoController::Enabled() {
  if (auto* animator = GetComponent<Animator>()) animator->SetBool(AnimatorState::DISABLE, false);
}
