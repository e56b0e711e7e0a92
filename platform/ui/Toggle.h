// An on/off switch. Setting `isOn` through SetIsOn notifies listeners when the value changes;
// SetIsOnWithoutNotify does not. A click flips it. The `graphic` (the check mark) shows while on.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  COMPONENT_CLONE(Toggle)

  UiEvent<bool> onValueChanged;
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // Flips it when interactable, active and enabled; returns whether it did.
  bool Click();

  void OnPointerClick(PointerEventData& event) override;
  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override;

 private:
  void Set(bool on, bool notify);
  bool isOn_ = true;
};
