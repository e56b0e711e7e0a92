/*
 * Reduces interactability and two pointer flags to one state, worked out at each call: disabled
 * comes before pressed, and pressed before highlighted.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(gameObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

// A press that lands while the control is unusable is not remembered if it becomes usable later.
void Selectable::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }

void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

// Hover is noted even while unusable, so the highlight shows once the control can be used.
void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }

void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }

void Selectable::RemapReferences(const ObjectRemap& remap) { remap.Map(targetGraphic); }

void Selectable::Awake() {
  RectTransform::Ensure(gameObject());
  // A graphic already chosen is kept.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Without this, a control disabled in mid-press could come back still looking pressed or
// highlighted.
void Selectable::OnDisable() {
  pressed_ = false;
  hovered_ = false;
}
