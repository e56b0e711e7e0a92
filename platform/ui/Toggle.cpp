/*
 * Routes both setters and clicks through Set, which stores the state, shows or hides the mark and
 * raises the event only on a real change.
 */
#include "platform/ui/Toggle.h"

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  const bool changed = isOn_ != on;
  isOn_ = on;
  // Applied even when the state is unchanged, which brings a mark that got out of step back in
  // line.
  if (Graphic* mark = graphic.get()) mark->SetEnabled(on);
  if (changed && notify) onValueChanged.Raise(on);
}

bool Toggle::Click() {
  if (!IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnPointerClick(PointerEventData&) { Click(); }

void Toggle::RemapReferences(const ObjectRemap& remap) {
  Selectable::RemapReferences(remap);
  remap.Map(graphic);
}

void Toggle::OnEnable() {
  if (Graphic* mark = graphic.get()) mark->SetEnabled(isOn_);
}
