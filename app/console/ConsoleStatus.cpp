/*
 * Builds a one-line status of rank and term, reading both from whichever state fits what the
 * player is being told.
 */
#include "app/console/ConsoleStatus.h"

#include <fmt/format.h>

#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/VariableTranslator.h"

namespace {

// With the state and the old state at step 4 and the answer at 5, the answer is shown; once the
// state reaches 5 too, the state is.
const State& Shown() {
  const State& state = DataManager::state();
  const State& answer = DataManager::newState();
  const State& answered = DataManager::oldState();
  // The answer is kept after its game ends; a new character's first screens are not its own.
  const bool beingTold = answer.step > state.step && answered.step == state.step &&
                         answered.firstNameCode == state.firstNameCode && answered.lastNameCode == state.lastNameCode;
  return beingTold ? answer : state;
}

}  // namespace

std::string ConsoleStatus::Words() {
  const State& state = Shown();
  const bool endless = state.crime && state.crime->category == "infinite";
  // An endless term shows the counter itself, any other what remains: term 24, counter 5 gives 19.
  // Without a crime the term counts as ordinary.
  const std::int32_t months = endless ? state.termCounter : state.term - state.termCounter;
  return fmt::format(" {}: {} · {}: {} ", LocalizationManager::Localize("rank"),
                     VariableTranslator::Rank2String(state.rank),
                     LocalizationManager::Localize(endless ? "endless_term" : "character_term"),
                     VariableTranslator::Term2String(months));
}
