/*
 * Copies the current game state into the texts, bars and marks of a character card. SetUp picks
 * the cellmate's or the player's half and then sets the two marks in either case. Nothing is
 * watched for changes, so SetUp must be called again whenever the state has moved on. A reference
 * that isn't wired is skipped.
 */
#include "turn/Profile.h"

#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"
#include "turn/TurnText.h"
#include "turn/VariableTranslator.h"

namespace {

std::string Localize(const OptionalText& key) { return LocalizationManager::Localize(key.value_or("")); }

// Puts the localized crime name into the "character_crime" phrase; without a crime the name is
// looked up by an empty key.
std::string CrimeLine(const std::optional<Crime>& crime) {
  return LocalizationManager::Localize("character_crime", {Localize(crime ? crime->nameCode : OptionalText{})});
}

// A story variable of the player above 0.
bool VariableAboveZero(const char* name) {
  const auto& variables = DataManager::state().variables;
  // No variable table, no such name and a value of 0 or less all count as off.
  if (!variables) return false;
  const auto found = variables->find(name);
  return found != variables->end() && found->second > 0;
}

}  // namespace

void Profile::SetUp(bool isCellMate) {
  if (isCellMate) {
    SetUpCellmate();
  } else {
    SetUpPlayer();
  }
  // Both cards show the player's own marks.
  if (informer) informer->SetActive(VariableAboveZero("informer"));
  if (debt) debt->SetActive(VariableAboveZero("debt"));
}

void Profile::SetUpCellmate() {
  const State& state = DataManager::state();
  if (name) name->text = Localize(state.cmFirstNameCode) + " " + Localize(state.cmLastNameCode);
  if (nickName) nickName->text = Localize(state.cmNickName);
  if (description) {
    // The cellmate's age shares the description text instead of using the age field. Term2String
    // gets the months left: a term of 24 with 10 served gives 14.
    description->text = LocalizationManager::Localize("character_age") + ": " + std::to_string(state.cmAge) + "\n\n" +
                        CrimeLine(state.cmCrime) + "\n" + "\n" + LocalizationManager::Localize("character_term") +
                        ": " + VariableTranslator::Term2String(state.cmTerm - state.cmTermCounter) + "\n";
  }
  if (status) status->text = VariableTranslator::Rank2String(state.cmRank);
  if (alt_description) {
    alt_description->text = LocalizationManager::Localize("character_relations",
                                                          {VariableTranslator::CMRelations2String(state.cmRelations)});
  }
}

void Profile::SetUpPlayer() {
  const State& state = DataManager::state();
  // The bars and labels are filled only when exactly three bars are wired, since the keys and
  // values below pair up with them by index. Labels may be fewer.
  if (stats.size() == 3) {
    const char* keys[] = {"strength", "vitality", "agility"};
    const std::int32_t values[] = {state.strength, state.vitality, state.agility};
    for (size_t i = 0; i < 3; ++i) {
      if (i < statsLabels.size() && statsLabels[i]) statsLabels[i]->text = LocalizationManager::Localize(keys[i]) + ":";
      // A bar takes a share of FULL_SKILL: a strength of 3 gives 3 / 6 = 0.5.
      if (stats[i]) stats[i]->Value(static_cast<float>(values[i]) / FULL_SKILL);
    }
  }
  if (name) name->text = Localize(state.firstNameCode) + " " + Localize(state.lastNameCode);
  if (age) age->text = LocalizationManager::Localize("character_age") + ": " + std::to_string(state.age);
  if (alt_description) {
    alt_description->text = LocalizationManager::Localize("character_perk") + ": " +
                            TurnText::UpperFirst(Localize(state.perk ? state.perk->nameCode : OptionalText{}));
  }
  // Without a nickname the text keeps whatever it showed before.
  if (nickName && state.nickName) nickName->text = Localize(state.nickName);
  if (description) {
    std::string text = CrimeLine(state.crime) + "\n";
    // An endless game has no months left to count down, so the term line is left out.
    if (!DataManager::IsEndless()) {
      text += "\n" + LocalizationManager::Localize("character_term") + ": " +
              VariableTranslator::Term2String(state.term - state.termCounter);
    }
    description->text = text;
  }
  if (status) status->text = VariableTranslator::Rank2String(state.rank);
}

void Profile::RemapReferences(const ObjectRemap& remap) {
  remap.Map(name);
  remap.Map(age);
  remap.Map(description);
  remap.Map(alt_description);
  remap.Map(status);
  remap.Map(nickName);
  remap.Map(informer);
  remap.Map(debt);
  for (auto& bar : stats) remap.Map(bar);
  for (auto& label : statsLabels) remap.Map(label);
}
