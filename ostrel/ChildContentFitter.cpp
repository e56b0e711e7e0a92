/*
 * Copies a target's size to the component's own rectangle, each axis by its mode, and does nothing
 * while no target is set.
 */
#include "ostrel/ChildContentFitter.h"

#include <algorithm>

namespace Ostrel {

void ChildContentFitter::Fit() {
  if (!target) return;
  if (!my) my = RectTransform::Ensure(gameObject());
  const Vector2 size = target->sizeDelta;
  switch (Horizontal) {
    // A target 80 wide with offsets of 10 and 10 gives 100, or 120 if minWidth is 120.
    case FitMode::WithOffsets: my->sizeDelta.x = std::max(size.x + left + right, minWidth); break;
    case FitMode::PrefferedSize: my->sizeDelta.x = size.x; break;
    case FitMode::Unconstrained: break;
  }
  switch (Vertical) {
    case FitMode::WithOffsets: my->sizeDelta.y = std::max(size.y + top + bottom, minHeight); break;
    case FitMode::PrefferedSize: my->sizeDelta.y = size.y; break;
    case FitMode::Unconstrained: break;
  }
}

}  // namespace Ostrel
