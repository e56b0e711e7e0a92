/*
 * Runs the action that matches the bool; an unset action is skipped.
 */
#include "presentation/ToggleSwitch.h"

namespace Ostrel {

void ToggleSwitch::Action(bool isOn) {
  const auto& action = isOn ? OnTrue : OnFalse;
  if (action) action();
}

}  // namespace Ostrel
