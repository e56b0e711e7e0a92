/*
 * Polls once a frame: LateUpdate compares the state and language with the values last shown, and
 * Refresh rewrites the texts and bars.
 */
#include "turn/StatusStrip.h"

#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/InfoController.h"

void StatusStrip::Refresh() {
  const State& state = DataManager::state();
  // The shown values are noted here so that LateUpdate finds no difference until one of them
  // changes again.
  rank_ = state.rank;
  term_ = state.term;
  served_ = state.termCounter;
  language_ = LocalizationManager::Language();
  if (rankText) rankText->text = InfoController::RankLine(state);
  if (rankSlider) rankSlider->SetValue(InfoController::RankFill(state));
  if (termText) termText->text = InfoController::TermLine(state);
  if (termSlider) termSlider->SetValue(InfoController::TermFill(state));
}

void StatusStrip::LateUpdate() {
  const State& state = DataManager::state();
  if (state.rank != rank_ || state.term != term_ || state.termCounter != served_ ||
      LocalizationManager::Language() != language_) {
    Refresh();
  }
}
