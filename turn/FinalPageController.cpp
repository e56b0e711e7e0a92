/*
 * Builds the end page of a sentence and reports the end of the game. Show fills in the name and
 * status, opens the page, raises SentenceEnded, and then writes a summary whose closing phrases
 * depend on isGood. That verdict and the phrase groups both come from the story variables: the
 * tags are summed for the verdict and checked for presence to collect the groups. A failure while
 * building the summary is caught, so the reports to SaveManager and the analytics still follow.
 */
#include "turn/FinalPageController.h"

#include <nlohmann/json.hpp>

#include <random>
#include <stdexcept>

#include "analytics/EventsTrackingManager.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "startup/SceneSwitch.h"
#include "story/state/DataManager.h"
#include "turn/TurnText.h"
#include "turn/VariableTranslator.h"

namespace {

constexpr int MENU_SCENE = 1;

// The keys of the phrase group "RU/" + group; throws when there is none to draw from.
std::vector<std::string> PhraseKeys(const std::string& group) {
  const std::string path = "RU/" + group;
  const auto text = Services::Resources().LoadText(path);
  if (!text) throw std::runtime_error("phrase group " + path + " is missing");
  // Parsing without exceptions turns damaged text into a value that is no array, so it ends in the
  // same "holds no key" error as an empty list.
  const nlohmann::json keys = nlohmann::json::parse(*text, nullptr, false);
  std::vector<std::string> out;
  if (keys.is_array()) {
    for (const auto& key : keys) {
      if (key.is_string()) out.push_back(key.get<std::string>());
    }
  }
  if (out.empty()) throw std::runtime_error("phrase group " + path + " holds no key");
  return out;
}

}  // namespace

// Presence alone counts: a variable stored with the value 0 is still there.
bool FinalPageController::Has(const std::string& tag) const {
  const auto& variables = DataManager::state().variables;
  return variables && variables->find(tag) != variables->end();
}

bool FinalPageController::HasAny(const std::vector<std::string>& tags) const {
  for (const auto& tag : tags) {
    if (Has(tag)) return true;
  }
  return false;
}

std::int64_t FinalPageController::Sum(const std::vector<std::string>& tags) const {
  std::int64_t sum = 0;
  for (const auto& tag : tags) {
    // Has has already shown that the variables exist and hold the tag, so neither dereference can
    // fail.
    if (Has(tag)) sum += DataManager::state().variables->find(tag)->second;
  }
  return sum;
}

// A tie counts as good, and so does a state with none of the tags (0 >= 0). With help 3, gambling
// 2 and conflict 1 the test is 3 >= 2 + 1, which is good.
bool FinalPageController::isGood() const { return Sum(goodTags) >= Sum(badTags) + Sum(conflictTags); }

std::string FinalPageController::MakeGoodCharacteristics() {
  std::vector<std::string> candidates;
  if (HasAny(goodTags)) candidates.push_back("helpInform");
  if (!HasAny(conflictTags)) candidates.push_back("noConflicts");
  for (const auto& tag : badTags) {
    // These two tags get no phrase for their absence, so only "nojobrefuse" and "nogambling" can
    // come out of this loop.
    if (tag == "stealFail" || tag == "illegal") continue;
    if (!Has(tag)) candidates.push_back("no" + tag);
  }
  return PickPhrases(std::move(candidates));
}

std::string FinalPageController::MakeBadCharacteristics() {
  std::vector<std::string> candidates;
  for (const auto& tag : badTags) {
    if (Has(tag)) candidates.push_back(tag);
  }
  if (HasAny(conflictTags)) candidates.push_back("HadConflicts");
  return PickPhrases(std::move(candidates));
}

// Each phrase takes two draws, first the group and then a key within it. Adding, dropping or
// reordering draws changes what a given seed produces.
std::string FinalPageController::PickPhrases(std::vector<std::string> candidates) {
  std::mt19937_64& random = Run::Current().Random();
  std::string text;
  int taken = 0;
  while (!candidates.empty() && taken < MAX_PHRASES) {
    std::uniform_int_distribution<size_t> pickGroup(0, candidates.size() - 1);
    const size_t at = pickGroup(random);
    const std::string group = candidates[at];
    // A drawn group leaves the list, so no group speaks twice; fewer than MAX_PHRASES candidates
    // simply give a shorter text.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
    const std::vector<std::string> keys = PhraseKeys(group);
    std::uniform_int_distribution<size_t> pickKey(0, keys.size() - 1);
    text += LocalizationManager::Localize(keys[pickKey(random)]) + " ";
    ++taken;
  }
  return TurnText::TrimEnd(text);
}

void FinalPageController::Show() {
  SaveManager::ReportEndShown();
  const State& state = DataManager::state();
  if (name) name->text = TurnText::FullName(state);
  if (info) info->text = PLACEHOLDER;
  if (status) status->text = LocalizationManager::Localize(state.status.value_or(""));
  gameObject()->SetActive(true);

  SentenceEnded().Raise();

  WindowController::Show();

  try {
    const std::string characterisation =
        TurnText::LowerFirst(isGood() ? MakeGoodCharacteristics() : MakeBadCharacteristics());
    const std::string summary = LocalizationManager::Localize("character_age") + ": " + std::to_string(state.age) +
                                "\n" + LocalizationManager::Localize("spent_in_prison") + ": " +
                                VariableTranslator::Term2String(state.termCounter) + "\n\n" +
                                TurnText::Trim(LocalizationManager::Localize(state.firstNameCode.value_or(""))) + ", " +
                                LocalizationManager::Localize("during_imprisonment") + " " + characterisation;
    if (info) info->text = summary;
  } catch (const std::exception& e) {
    // The placeholder stays on the page; the end of the game is still reported below.
    Log::Error(std::string("End page: the summary could not be built: ") + e.what());
  }

  SaveManager::ReportFinish();
  EventsTrackingManager::SendEventWithCategory("Karma_Delta",
                                               static_cast<double>(state.karma - SaveManager::StartKarma()));
  EventsTrackingManager::SendEventWithCategory("Money_Delta",
                                               static_cast<double>(state.money - SaveManager::StartMoney()));
  // Any status but "dead", a missing one included, is reported as "Free".
  EventsTrackingManager::SendEventWithCategory(std::string("Game_End_") + (state.status == "dead" ? "Die" : "Free"));
}

void FinalPageController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(name);
  remap.Map(info);
  remap.Map(status);
}

void FinalPageController::NewLife() {
  const auto& offer = offerRating();
  // The rating is offered only after a release and only if a callback has been set; the menu opens
  // either way.
  if (DataManager::state().status == "free" && offer) offer();
  SceneSwitch::SwitchToScene(MENU_SCENE);
}
