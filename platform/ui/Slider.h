// A value picked along a bar: clamped to [minValue, maxValue], rounded when `wholeNumbers`.
// SetValue notifies listeners when the value changes; SetValueWithoutNotify does not. Pressing or
// dragging on the bar puts the value under the pointer. The fill and the handle are anchored to
// the value, so renderers draw them as they are.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

class Slider : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  COMPONENT_CLONE(Slider)

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  UiEvent<float> onValueChanged;
  // Optional: the fill, stretched from the start of the bar to the value, and the handle, at it.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  float value() const;
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float normalizedValue() const;
  void SetNormalizedValue(float normalized);

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override { UpdateVisuals(); }

 private:
  void UpdateVisuals();
  float Clamp(float value) const;
  void Set(float value, bool notify);
  void SetFromPointer(Vector2 canvasPoint);
  float value_ = 0;
};
