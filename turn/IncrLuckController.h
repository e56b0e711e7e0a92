// The luck boost window, opened for a chosen variant with a karma price: the player pays the karma
// to raise the chance of success or declines, the window sends the choice itself and closes when the
// server has answered.
#pragma once

#include <string>

#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "presentation/FolderSwitch.h"
#include "turn/WindowController.h"

class IncrLuckController : public WindowController {
 public:
  COMPONENT_CLONE(IncrLuckController)

  // The trigger of `anim` that takes the window out while the answer is on its way.
  static constexpr const char* HIDE_TRIGGER = "Hide";

  // Scene values.
  Ref<Button> incr;   // pay the karma
  Ref<Button> leave;  // decline
  Ref<::Text> cost;
  Ref<GameObject> IAP;         // the purchase panel
  Ref<GameObject> deadDanger;  // the warning of a deadly event
  Ref<FolderSwitch> IAPFolder;
  Ref<Animator> anim;  // its HIDE_TRIGGER starts the closing animation

  void Show() override;
  // The completion of the select request: the answer is in.
  void Hide() override;
  void IncreaseChance();
  void Discard();
  void InvokeButtons();
  void HideButtons();

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  void SendChoice(bool useKarma);
  static std::string Drama();
};
