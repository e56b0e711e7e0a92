/*
 * Sends pointer clicks through Click, so both obey one check.
 */
#include "platform/ui/Button.h"

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Raise();
  return true;
}

void Button::OnPointerClick(PointerEventData&) { Click(); }
