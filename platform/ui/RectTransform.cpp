/*
 * Turns anchors, pivot, position and size into rectangles by going up the chain of parents to the
 * canvas. Frames and sizes are worked out afresh at each call; only the link to the rectangle
 * above is kept, for as long as the engine's hierarchy version stays the same. The setters go the
 * other way and solve for sizeDelta and anchoredPosition.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

RectTransform* RectTransform::Ensure(GameObject* object) {
  if (!object) return nullptr;
  if (auto* existing = object->GetComponent<RectTransform>()) return existing;
  return object->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  // Which rectangle is above reads only the objects above and their components.
  const Engine* engine = Engine::TryCurrent();
  // A null parentRect_ is a valid kept answer too, so the version alone decides whether to search
  // again.
  if (engine && parentRectAt_ == engine->hierarchyVersion()) return parentRect_;
  GameObject* go = gameObject();
  RectTransform* found = go && go->parent() ? go->parent()->GetComponentInParent<RectTransform>() : nullptr;
  parentRect_ = found;
  parentRectAt_ = engine ? engine->hierarchyVersion() : 0;
  return found;
}

RectTransform::Frame RectTransform::WorldFrame() const {
  if (const RectTransform* p = parentRect()) {
    const Frame parent = p->WorldFrame();
    return FrameIn(&parent);
  }
  return FrameIn(nullptr);
}

Vector2 RectTransform::size() const {
  const RectTransform* p = parentRect();
  // Must match RootFrame, which gives a root canvas the whole canvas area whatever its anchors
  // say.
  if (!p && GetComponent<Canvas>()) return Screen::canvasRect().size();
  // As FrameIn reckons it, so that both agree to the bit.
  return Vector2::Scale(anchorMax - anchorMin, p ? p->size() : Screen::canvasRect().size()) + sizeDelta;
}

RectTransform::Frame RectTransform::RootFrame() const {
  const Frame canvas{Screen::canvasRect(), {0, 0}, {1, 1}};
  // Only the anchors, position and size are overridden; the canvas object's own pivot and
  // localScale still count in FrameIn.
  if (GetComponent<Canvas>()) return FrameIn(canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  return FrameIn(canvas, anchorMin, anchorMax, anchoredPosition, sizeDelta);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const RectTransform* p = parentRect();
  const Rect parent = p ? p->rect() : Screen::canvasRect();
  // In a parent 1080 wide with anchors 0 and 1, a size of 1000 gives a sizeDelta of -80; with both
  // anchors at one point it is the size itself.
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
  // The upper-right corner stays put: with the pivot at 0.5, raising the lower-left by 10 takes 10
  // off the size and moves the pivot by 5.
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
  // Adding 360 to a tiny negative angle can round to exactly 360, which lies outside the promised
  // range.
  return z >= 360.0f ? 0.0f : z;
}
