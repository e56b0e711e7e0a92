/*
 * Keeps a number within its bounds and places the fill and handle by it. Pointer presses and drags
 * become a fraction of the bar in SetFromPointer, then pass through SetNormalizedValue and
 * SetValue to Set, which stores the value, moves the anchors and may notify. Reads go through
 * Clamp again, so bounds changed after a write still apply to the value returned.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"

float Slider::Clamp(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // A NaN would pass through std::clamp, because its comparisons are false, so it becomes the
  // lower bound.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const { return Clamp(value_); }

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  const float before = value();
  value_ = Clamp(v);
  // The anchors move before listeners run, so a handler finds the slider already updated.
  UpdateVisuals();
  if (notify && value_ != before) onValueChanged.Raise(value_);
}

void Slider::UpdateVisuals() {
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 min{0, 0}, max{1, 1};
    if (reversed) {
      // With t at 0.3 the fill covers 0.7 to 1 on a reversed axis, and 0 to 0.3 otherwise.
      min[axis] = 1 - t;
    } else {
      max[axis] = t;
    }
    fill->anchorMin = min;
    fill->anchorMax = max;
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 min{0, 0}, max{1, 1};
    min[axis] = max[axis] = reversed ? 1 - t : t;
    handle->anchorMin = min;
    handle->anchorMax = max;
  }
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Swapped bounds work too: from 10 down to 0, a value of 4 gives (4 - 10) / (0 - 10) = 0.6.
  return (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::SetFromPointer(Vector2 point) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect area = rt->WorldRect();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const float extent = horizontal ? area.width : area.height;
  if (extent <= 0) return;
  float t = horizontal ? (point.x - area.x) / extent : (point.y - area.y) / extent;
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnDrag(PointerEventData& event) {
  if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::RemapReferences(const ObjectRemap& remap) {
  Selectable::RemapReferences(remap);
  remap.Map(fillRect);
  remap.Map(handleRect);
}
