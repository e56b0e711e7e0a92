// A scroll view: its content rectangle moves inside the viewport (itself when none is set) as the
// pointer drags or the wheel turns, clamped so that the content never leaves a gap.
// normalizedPosition is (0, 0) at the lower-left end and (1, 1) at the upper-right end.
#pragma once

#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

class ScrollRect : public Component, public IDragHandler, public IScrollHandler {
 public:
  COMPONENT_CLONE(ScrollRect)

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  float scrollSensitivity = 1;
  UiEvent<Vector2> onValueChanged;

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);
  // Moves the content by a canvas-unit offset, clamped.
  void ScrollBy(Vector2 delta);

  void OnDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;
  void RemapReferences(const ObjectRemap& remap) override;

 private:
  RectTransform* View() const;
  // How far the content can move on each axis: how much larger than the view it is.
  Vector2 Range() const;
  // Moves the content by a canvas-unit offset, unclamped.
  void SetOffset(Vector2 worldDelta);
};
