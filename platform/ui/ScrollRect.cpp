/*
 * Scrolls by shifting the content's anchoredPosition, with all limits reckoned between canvas
 * rectangles. Drags and wheel turns go through ScrollBy, wanted positions through
 * SetNormalizedPosition; both work out a limited move, apply it with SetOffset and raise
 * onValueChanged only if the normalized position then differs. That position is not stored but
 * read back from the rectangles, so moving or resizing either one changes it.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

Vector2 ScrollRect::Range() const {
  const RectTransform* view = View();
  const RectTransform* moving = content.get();
  if (!view || !moving) return {0, 0};
  const Rect v = view->WorldRect(), c = moving->WorldRect();
  // Content no larger than the view has a range of 0, which the callers take as an axis that does
  // not scroll.
  return {std::max(0.0f, c.width - v.width), std::max(0.0f, c.height - v.height)};
}

Vector2 ScrollRect::normalizedPosition() const {
  const RectTransform* view = View();
  const RectTransform* moving = content.get();
  if (!view || !moving) return {0, 0};
  const Rect v = view->WorldRect(), c = moving->WorldRect();
  const Vector2 range = Range();
  // With a range of 200 and the content's left edge 50 left of the view's, this is 50 / 200 =
  // 0.25.
  const float x = range.x > 0 ? std::clamp((v.xMin() - c.xMin()) / range.x, 0.0f, 1.0f) : 0.0f;
  const float y = range.y > 0 ? std::clamp((v.yMin() - c.yMin()) / range.y, 0.0f, 1.0f) : 0.0f;
  return {x, y};
}

void ScrollRect::SetOffset(Vector2 worldDelta) {
  RectTransform* moving = content.get();
  if (!moving || (worldDelta.x == 0 && worldDelta.y == 0)) return;
  // anchoredPosition is in the parent's units: under a scale of 0.5, a canvas move of 10 needs 20.
  // An axis scaled to 0 is skipped, as it cannot be divided by.
  const Vector2 parentScale = moving->parentRect() ? moving->parentRect()->lossyScale() : Vector2::one();
  if (parentScale.x != 0) moving->anchoredPosition.x += worldDelta.x / parentScale.x;
  if (parentScale.y != 0) moving->anchoredPosition.y += worldDelta.y / parentScale.y;
}

void ScrollRect::ScrollBy(Vector2 delta) {
  const RectTransform* view = View();
  const RectTransform* moving = content.get();
  if (!view || !moving) return;
  const Rect v = view->WorldRect(), c = moving->WorldRect();
  const Vector2 range = Range();
  // Must be read before SetOffset moves the content, or no change would ever be seen.
  const Vector2 before = normalizedPosition();
  Vector2 move{0, 0};
  // The content's lower edge may lie from `range` below the view's up to level with it. With the
  // view at 0, a range of 200 and the content at -150, a delta of -80 is cut to a move of -50.
  if (horizontal && range.x > 0) move.x = std::clamp(c.xMin() + delta.x, v.xMin() - range.x, v.xMin()) - c.xMin();
  if (vertical && range.y > 0) move.y = std::clamp(c.yMin() + delta.y, v.yMin() - range.y, v.yMin()) - c.yMin();
  SetOffset(move);
  const Vector2 after = normalizedPosition();
  if (!(after == before)) onValueChanged.Raise(after);
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  const RectTransform* view = View();
  const RectTransform* moving = content.get();
  if (!view || !moving) return;
  const Rect v = view->WorldRect(), c = moving->WorldRect();
  const Vector2 range = Range();
  const Vector2 before = normalizedPosition();
  Vector2 move{0, 0};
  // The inverse of normalizedPosition. Unlike ScrollBy, it ignores the `horizontal` and `vertical`
  // switches, so code can place an axis the pointer cannot move.
  if (range.x > 0) move.x = (v.xMin() - std::clamp(position.x, 0.0f, 1.0f) * range.x) - c.xMin();
  if (range.y > 0) move.y = (v.yMin() - std::clamp(position.y, 0.0f, 1.0f) * range.y) - c.yMin();
  SetOffset(move);
  const Vector2 after = normalizedPosition();
  if (!(after == before)) onValueChanged.Raise(after);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

void ScrollRect::OnDrag(PointerEventData& event) {
  if (isActiveAndEnabled()) ScrollBy(event.delta);
}

void ScrollRect::OnScroll(PointerEventData& event) {
  if (!isActiveAndEnabled()) return;
  // A wheel turned up shows what lies above.
  Vector2 delta{event.scrollDelta.x, -event.scrollDelta.y};
  // A view that scrolls only vertically also takes a mainly sideways turn: (30, 0) becomes (0,
  // 30).
  if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta = {0, delta.x};
  ScrollBy(delta * scrollSensitivity);
}

void ScrollRect::RemapReferences(const ObjectRemap& remap) {
  remap.Map(content);
  remap.Map(viewport);
}
