/*
 * Turns the current state's rank and term into a line of text and a bar fill each. The static
 * functions compute from the state they are given, though the mode comes from DataManager; the two
 * refresh methods write the results into the widgets that exist. Refreshes run on waking and on a
 * language change, and any later change of the state needs another call.
 */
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
  // The handler captures this, so the subscription must end with the component; OnDestroy resets
  // it.
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] {
    RefreshRank();
    RefreshTerm();
  });
}

void InfoController::OnDestroy() { languageChange_.Reset(); }

float InfoController::RankFill(const State& state) {
  // A rank of 350 fills half the bar; 700 and above fill it whole, and a negative rank leaves it
  // empty.
  return std::clamp(static_cast<float>(state.rank) / FULL_RANK, 0.0f, 1.0f);
}

std::string InfoController::RankLine(const State& state) {
  return LocalizationManager::Localize("rank") + ": " + VariableTranslator::Rank2String(state.rank);
}

std::string InfoController::TermLine(const State& state) {
  // The endless mode counts up the time served, the others count down the time left.
  const bool endless = DataManager::IsEndless();
  // With a term of 24 and a counter of 10 this is 14 months left, or 10 served in the endless
  // mode.
  const std::int32_t months = endless ? state.termCounter : state.term - state.termCounter;
  return LocalizationManager::Localize(endless ? "endless_term" : "character_term") + ": " +
         VariableTranslator::Term2String(months);
}

float InfoController::TermFill(const State& state) {
  // Decided before the check for a zero term, because the endless bar does not use the term at
  // all.
  if (DataManager::IsEndless()) return VariableTranslator::TermToEndless(state.termCounter);
  // A state without a sentence (none loaded yet) leaves the bar empty instead of dividing by zero.
  if (state.term == 0) return 0;
  // The share still to serve, so the bar runs down: 14 of 24 months left gives about 0.58.
  return static_cast<float>(state.term - state.termCounter) / static_cast<float>(state.term);
}

void InfoController::RefreshRank() {
  const State& state = DataManager::state();
  if (rankSlider) rankSlider->SetValue(RankFill(state));
  if (rankText) rankText->text = RankLine(state);
}

void InfoController::RefreshTerm() {
  const State& state = DataManager::state();
  if (termText) termText->text = TermLine(state);
  if (termSlider) termSlider->SetValue(TermFill(state));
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
