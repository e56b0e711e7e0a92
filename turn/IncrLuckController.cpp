/*
 * Turns the player's decision on the selected variant into one select request. Paying and
 * declining both go through SendChoice, which locks the buttons; paying then lowers the local
 * karma, and either way the closing animation starts. The window itself goes only when the
 * request's completion calls Hide, which also unlocks the buttons for the next opening.
 */
#include "turn/IncrLuckController.h"

#include "analytics/EventsTrackingManager.h"
#include "presentation/AnimationAction.h"
#include "story/client/Requests.h"
#include "story/state/DataManager.h"

namespace {

bool IsCritical() { return DataManager::currentEvent().eventDrama == "critical"; }

}  // namespace

std::string IncrLuckController::Drama() { return IsCritical() ? "deadly" : "normal"; }

void IncrLuckController::Show() {
  gameObject()->SetActive(true);
  // Set both ways on each opening, so the warning of an earlier critical event does not stay on.
  if (deadDanger) deadDanger->SetActive(IsCritical());
  if (cost) cost->text = std::to_string(DataManager::selected().karmaCost);
  // Re-setting the karma makes every karma counter show it.
  DataManager::Karma(DataManager::Karma());
  WindowController::Show();
}

void IncrLuckController::IncreaseChance() {
  const std::int32_t price = DataManager::selected().karmaCost;
  // Karma equal to the price is enough: 5 against a price of 5 leaves 0. With less, the purchase
  // panel opens, nothing is sent and the buttons stay pressable for another try.
  if (DataManager::Karma() < price) {
    if (IAP) IAP->SetActive(true);
    if (IAPFolder) IAPFolder->Activate(true);
    return;
  }
  EventsTrackingManager::SendEventWithParameters("increaseChance_Used", {{"Drama", Drama()}}, false);
  SendChoice(true);
  // The server learns the price from useKarma; the counters show it at once.
  DataManager::Karma(DataManager::Karma() - price);
  if (anim) anim->SetTrigger(HIDE_TRIGGER);
}

void IncrLuckController::Discard() {
  EventsTrackingManager::SendEventWithParameters("increaseChance_Refused", {{"Drama", Drama()}}, false);
  SendChoice(false);
  if (anim) anim->SetTrigger(HIDE_TRIGGER);
}

void IncrLuckController::SendChoice(bool useKarma) {
  // One choice per opening: a second press before the answer would send the variant twice.
  HideButtons();
  Requests::SelectVariant(
      [self = Ref<IncrLuckController>(this)] {
        // The window may be destroyed before the answer arrives; the completion then does nothing.
        if (self) self->Hide();
      },
      std::to_string(DataManager::selected().id), useKarma);
}

void IncrLuckController::Hide() {
  if (incr) incr->interactable = true;
  if (leave) leave->interactable = true;  // made unpressable when the choice was sent
  gameObject()->SetActive(false);
  if (auto* actions = GetComponent<Ostrel::AnimationAction>()) actions->Action(0);
  WindowController::Hide();
}

void IncrLuckController::InvokeButtons() {
  if (incr) {
    incr->gameObject()->SetActive(true);
    incr->interactable = true;
  }
  if (leave) {
    leave->interactable = true;
    leave->gameObject()->SetActive(true);
  }
}

// Leaves the button objects active, so they stay in place but cannot be pressed.
void IncrLuckController::HideButtons() {
  if (incr) incr->interactable = false;
  if (leave) leave->interactable = false;
}

void IncrLuckController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(incr);
  remap.Map(leave);
  remap.Map(cost);
  remap.Map(IAP);
  remap.Map(deadDanger);
  remap.Map(IAPFolder);
  remap.Map(anim);
}
