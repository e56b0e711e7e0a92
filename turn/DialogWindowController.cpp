/*
 * Shows an event's variants and records the player's pick. Show sorts the variants into buttons
 * and locked slots at once, while coroutines type the text and then bring the entries in, so the
 * counters Show sets tell Spawn how far to go. ChooseVariant stores the pick in
 * DataManager::selected() and starts the closing animation; it does not hide the window itself.
 * Hide switches the window and its entries off, and GameManager reads the stored pick once the
 * window has closed.
 */
#include "turn/DialogWindowController.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ostrel/ChildContentFitter.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/log/Log.h"
#include "story/rules/Conditions.h"
#include "story/state/DataManager.h"
#include "turn/TypeText.h"

namespace {

// Compared exactly with a condition's variableName; an unavailable variant whose conditions name
// none of these is hidden instead of shown locked.
constexpr std::array<std::string_view, 8> kItemCategories = {"sweets", "alcohol", "weapon",      "drug",
                                                             "smoke",  "food",    "other_legal", "other_illegal"};

void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

void PlayState(GameObject* object, std::string_view state) {
  if (!object) return;
  if (auto* animator = object->GetComponentInChildren<Animator>(true)) animator->Play(state);
}

}  // namespace

bool DialogWindowController::CheckVariant(const List<EventCondition>& conditions) {
  if (!conditions || conditions->empty()) return true;
  // The rule gets the whole list at once, along with the stats and the inventory. An unread item
  // id is only logged; the decision stands.
  const Rules::OfferDecision decision =
      Rules::DecideOffer(DataManager::Stats(), DataManager::state().inventory, conditions);
  if (decision.itemIdUnread) {
    Log::Warning("A condition on other_legal names no item id: " + decision.unreadItemId.value_or("null"));
  }
  return decision.offered;
}

bool DialogWindowController::CheckForBlocked(const List<EventCondition>& conditions) {
  if (!conditions) return false;
  return std::any_of(conditions->begin(), conditions->end(), [](const EventCondition& condition) {
    return condition.variableName &&
           std::find(kItemCategories.begin(), kItemCategories.end(), *condition.variableName) != kItemCategories.end();
  });
}

void DialogWindowController::Show() {
  gameObject()->SetActive(true);
  if (auto* animator = GetComponent<Animator>()) animator->Play(AnimatorState::ENABLE);
  // The entries come in only after the text has been typed.
  for (const auto& button : buttons) SetActive(button ? button->gameObject() : nullptr, false);
  for (const auto& slot : blocked) SetActive(slot.get(), false);

  const Event& event = DataManager::currentEvent();
  if (lText) lText->SetTranslationKey(event.descriptionCode.value_or(""));
  // Started before the counters below are set, which works because TypeText first waits a frame
  // and Spawn, which reads them, starts after the typing.
  StartCoroutine(TypeText());

  variants.clear();
  chosen_ = false;
  nothingOffered_ = false;
  numOfBtns = 0;
  numOfBlocked = 0;
  int notShown = 0;
  if (event.variants) {
    for (const StoryVariant& variant : *event.variants) {
      // A variant that fails both this test and CheckForBlocked takes no slot and is not counted
      // in notShown.
      if (CheckVariant(variant.conditions)) {
        if (numOfBtns >= static_cast<int>(buttons.size()) || !buttons[numOfBtns]) {
          ++notShown;
          continue;
        }
        // Button k and variants[k] are filled together, because ChooseVariant uses the button
        // number as an index. With A offered, B locked and C offered, C lands on button 1 and in
        // variants[1].
        buttons[numOfBtns]->SetUp(variant.nameCode.value_or(""), variant.depStat.value_or(""));
        variants.push_back(variant);
        ++numOfBtns;
      } else if (CheckForBlocked(variant.conditions)) {
        if (numOfBlocked >= static_cast<int>(blocked.size()) || !blocked[numOfBlocked]) {
          ++notShown;
          continue;
        }
        if (auto* localized = blocked[numOfBlocked]->GetComponentInChildren<LocalizationText>(true)) {
          localized->SetTranslationKey(variant.nameCode.value_or(""));
        }
        ++numOfBlocked;
      }
    }
  }
  if (notShown > 0) {
    Log::Warning("Event " + std::to_string(event.id) + " offers more variants than the window has slots; " +
                 std::to_string(notShown) + " not shown");
  }
  if (numOfBtns == 0 && !buttons.empty() && buttons[0]) {
    // Nothing this character may answer (damaged or contradictory conditions): rather than a window with
    // nothing to press, its first button goes on to another event.
    Log::Error("Event " + std::to_string(event.id) + " offers no variant this character may choose; it is passed over");
    // An event without variants ends up here too. The variants list stays empty, so ChooseVariant
    // has to test nothingOffered_ before it checks the index.
    buttons[0]->SetUp("continue", "");
    numOfBtns = 1;
    nothingOffered_ = true;
  }
  WindowController::Show();
}

Routine DialogWindowController::TypeText() {
  co_await NextFrame();
  if (!text) co_return;
  co_await TypeInPanel(text, billetEnable.length, SymbolsPerSecond, textColor);
  StartCoroutine(Spawn());
}

// Brings in the buttons first and the locked entries after them, with one pause after each. With
// two buttons, one locked entry and a clip of 0.5 seconds they start at about 0, 0.5 and 1 second.
Routine DialogWindowController::Spawn() {
  for (int i = 0; i < numOfBtns; ++i) {
    GameObject* button = buttons[i] ? buttons[i]->gameObject() : nullptr;
    SetActive(button, true);
    if (buttons[i] && buttons[i]->animator) {
      buttons[i]->animator->Play(AnimatorState::ENABLE);
    } else {
      PlayState(button, AnimatorState::ENABLE);
    }
    co_await WaitForSeconds(BtnEnable.length);
  }
  for (int i = 0; i < numOfBlocked; ++i) {
    SetActive(blocked[i].get(), true);
    PlayState(blocked[i].get(), AnimatorState::ENABLE);
    co_await WaitForSeconds(BtnEnable.length);
  }
}

void DialogWindowController::ChooseVariant(int i) {
  // One choice per showing: a second press while the window closes would start the closing again.
  if (chosen_) return;
  if (nothingOffered_) {
    DataManager::selected() = StoryVariant{};  // no variant: the turn controller moves on
    chosen_ = true;
    if (auto* animator = GetComponent<Animator>()) animator->Play(AnimatorState::DISABLE);
    return;
  }
  if (i < 0 || i >= static_cast<int>(variants.size())) {
    Log::Warning("No variant behind button " + std::to_string(i));
    return;
  }
  const StoryVariant& variant = variants[i];
  // Money equal to the cost is enough. With 30 money and a cost of 50 the purchase panel opens and
  // chosen_ stays false, so the player can press again after buying or pick another variant.
  if (DataManager::state().money < variant.variantCost) {
    SetActive(IAP.get(), true);
    if (IAPFolder) IAPFolder->Activate(false);
    return;
  }
  // Stored before the closing animation starts, as GameManager::OnVariantsHide acts on it. Nothing
  // is deducted here.
  DataManager::selected() = variant;
  chosen_ = true;
  if (auto* animator = GetComponent<Animator>()) animator->Play(AnimatorState::DISABLE);
}

// Plays out the entries that are on and fades the text, but leaves their objects active; Hide
// switches them off through DisableAllButtons.
void DialogWindowController::HideAllActiveButtons() {
  for (const auto& button : buttons) {
    if (!button || !button->gameObject()->activeSelf()) continue;
    if (button->animator) {
      button->animator->Play(AnimatorState::DISABLE);
    } else {
      PlayState(button->gameObject(), AnimatorState::DISABLE);
    }
  }
  for (const auto& slot : blocked) {
    if (slot && slot->activeSelf()) PlayState(slot.get(), AnimatorState::DISABLE);
  }
  StartCoroutine(FadeOutText(text, textFadingSpeed));
}

void DialogWindowController::Hide() {
  gameObject()->SetActive(false);
  DisableAllButtons();
  WindowController::Hide();
}

void DialogWindowController::DisableAllButtons() {
  for (const auto& button : buttons) SetActive(button ? button->gameObject() : nullptr, false);
  for (const auto& slot : blocked) SetActive(slot.get(), false);
  if (text) text->color = Color::clear();
}

// Each Ref field of the class has its line here, slot by slot for the two vectors; a new Ref field
// needs one too.
void DialogWindowController::RemapReferences(const ObjectRemap& remap) {
  for (auto& button : buttons) remap.Map(button);
  for (auto& slot : blocked) remap.Map(slot);
  remap.Map(IAP);
  remap.Map(IAPFolder);
  remap.Map(text);
  remap.Map(lText);
}
