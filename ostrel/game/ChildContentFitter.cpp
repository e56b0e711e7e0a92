/*
 * Adds the margins to the content's size first, then raises width and height separately to their
 * minimums.
 */
#include "ostrel/game/ChildContentFitter.h"

void ChildContentFitter::Fit() {
  if (!content) return;
  RectTransform* own = RectTransform::Ensure(gameObject());
  own->sizeDelta = {content->sizeDelta.x + left + right, content->sizeDelta.y + top + bottom};
  if (own->sizeDelta.x < minWidth) own->sizeDelta.x = minWidth;
  if (own->sizeDelta.y < minHeight) own->sizeDelta.y = minHeight;
}
