// Turns a toggle's bool into one of two scene-wired actions.
#pragma once

#include <functional>

#include "platform/engine/Component.h"

namespace Ostrel {

class ToggleSwitch : public Component {
 public:
  COMPONENT_CLONE(ToggleSwitch)

  std::function<void()> OnTrue;
  std::function<void()> OnFalse;

  void Action(bool isOn);
};

}  // namespace Ostrel
