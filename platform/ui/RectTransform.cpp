#include "platform/ui/RectTransform.h"

#include <cmath>
#include <utility>

#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

namespace {

struct Placement {
  Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta;
};

// A root canvas covers the whole canvas whatever its own numbers say.
Placement PlacementOf(const RectTransform& rt, bool rootCanvas) {
  if (rootCanvas) return {{0, 0}, {1, 1}, {0, 0}, {0, 0}};
  return {rt.anchorMin, rt.anchorMax, rt.anchoredPosition, rt.sizeDelta};
}

}  // namespace

RectTransform* RectTransform::Ensure(GameObject* object) {
  if (!object) return nullptr;
  if (auto* existing = object->GetComponent<RectTransform>()) return existing;
  return object->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  GameObject* go = gameObject();
  if (!go || !go->parent()) return nullptr;
  return go->parent()->GetComponentInParent<RectTransform>();
}

RectTransform::Frame RectTransform::WorldFrame() const {
  if (const RectTransform* p = parentRect()) {
    const Frame parent = p->WorldFrame();
    return FrameIn(&parent);
  }
  return FrameIn(nullptr);
}

RectTransform::Frame RectTransform::FrameIn(const Frame* parent) const {
  const Frame canvas{Screen::canvasRect(), {0, 0}, {1, 1}};
  const Frame& outer = parent ? *parent : canvas;
  const Placement at = PlacementOf(*this, !parent && GetComponent<Canvas>());
  const Rect& area = outer.rect;
  const Vector2 size = Vector2::Scale(at.anchorMax - at.anchorMin, area.size()) + at.sizeDelta;
  const Vector2 anchorMinPoint = area.min() + Vector2::Scale(at.anchorMin, area.size());
  const Vector2 anchorMaxPoint = area.min() + Vector2::Scale(at.anchorMax, area.size());
  const Vector2 localPivot = Vector2{anchorMinPoint.x + (anchorMaxPoint.x - anchorMinPoint.x) * pivot.x,
                                     anchorMinPoint.y + (anchorMaxPoint.y - anchorMinPoint.y) * pivot.y} +
                             at.anchoredPosition;
  return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y},
          outer.worldPivot + Vector2::Scale(outer.worldScale, localPivot),
          Vector2::Scale(outer.worldScale, {localScale.x, localScale.y})};
}

Rect RectTransform::Frame::WorldRect() const {
  float x0 = worldPivot.x + rect.x * worldScale.x, x1 = worldPivot.x + rect.xMax() * worldScale.x;
  float y0 = worldPivot.y + rect.y * worldScale.y, y1 = worldPivot.y + rect.yMax() * worldScale.y;
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return Rect::MinMax(x0, y0, x1, y1);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const RectTransform* p = parentRect();
  const Rect parent = p ? p->rect() : Screen::canvasRect();
  sizeDelta[i] = size - parent.size()[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::SetSize(Vector2 size) {
  SetSizeWithCurrentAnchors(Axis::Horizontal, size.x);
  SetSizeWithCurrentAnchors(Axis::Vertical, size.y);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - Vector2::Scale(sizeDelta, pivot); }

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::one() - pivot);
}

void RectTransform::SetOffsetMin(Vector2 value) {
  const Vector2 offset = value - offsetMin();
  sizeDelta -= offset;
  anchoredPosition += Vector2::Scale(offset, Vector2::one() - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
  const Vector2 offset = value - offsetMax();
  sizeDelta += offset;
  anchoredPosition += Vector2::Scale(offset, pivot);
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

float RectTransform::localEulerZ() const {
  float z = std::fmod(eulerZ_, 360.0f);
  if (z < 0) z += 360.0f;
  return z >= 360.0f ? 0.0f : z;
}
