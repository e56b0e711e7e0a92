// Exchanges the offered character for another one after a rewarded video (bound to the
// change-character button of the selection screen).
#pragma once

#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/ui/UiEvent.h"

class ChangeCharacterController : public Component {
 public:
  COMPONENT_CLONE(ChangeCharacterController)

  UiEvent<> onReward;  // wired in the scene

  void ShowAdAndSetMode();
  void OnReward();
};
