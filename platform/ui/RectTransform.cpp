#include "platform/ui/RectTransform.h"

#include <cmath>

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

RectTransform::ParentFrame RectTransform::Parent() const {
  if (const RectTransform* p = parentRect()) return {p->rect(), p->WorldPivot(), p->lossyScale()};
  return {Screen::canvasRect(), {0, 0}, {1, 1}};
}

Vector2 RectTransform::lossyScale() const {
  const Vector2 own{localScale.x, localScale.y};
  if (const RectTransform* p = parentRect()) return Vector2::Scale(p->lossyScale(), own);
  return own;
}

Rect RectTransform::rect() const {
  const RectTransform* p = parentRect();
  const Rect parent = p ? p->rect() : Screen::canvasRect();
  const Placement at = PlacementOf(*this, !p && GetComponent<Canvas>());
  const Vector2 size = Vector2::Scale(at.anchorMax - at.anchorMin, parent.size()) + at.sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::LocalPivotIn(const Rect& parent) const {
  const Placement at = PlacementOf(*this, !parentRect() && GetComponent<Canvas>());
  const Vector2 anchorMinPoint = parent.min() + Vector2::Scale(at.anchorMin, parent.size());
  const Vector2 anchorMaxPoint = parent.min() + Vector2::Scale(at.anchorMax, parent.size());
  const Vector2 reference{anchorMinPoint.x + (anchorMaxPoint.x - anchorMinPoint.x) * pivot.x,
                          anchorMinPoint.y + (anchorMaxPoint.y - anchorMinPoint.y) * pivot.y};
  return reference + at.anchoredPosition;
}

Vector2 RectTransform::WorldPivot() const {
  const ParentFrame parent = Parent();
  const Vector2 local = LocalPivotIn(parent.rect);
  return parent.worldPivot + Vector2::Scale(parent.worldScale, local);
}

Rect RectTransform::WorldRect() const {
  const Vector2 at = WorldPivot();
  const Vector2 scale = lossyScale();
  const Rect own = rect();
  float x0 = at.x + own.x * scale.x, x1 = at.x + own.xMax() * scale.x;
  float y0 = at.y + own.y * scale.y, y1 = at.y + own.yMax() * scale.y;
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
