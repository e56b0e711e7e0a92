// A pressable control. `Click` is what a tap on it does, and what bots and tests call: it raises
// `onClick` only while the button is interactable, active and enabled.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

class Button : public Selectable, public IPointerClickHandler {
 public:
  COMPONENT_CLONE(Button)

  UiEvent<> onClick;

  // Returns whether the click went through.
  bool Click();
  void OnPointerClick(PointerEventData& event) override;
};
