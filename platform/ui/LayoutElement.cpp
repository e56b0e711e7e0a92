/*
 * Answers size queries by polling the enabled layout elements of one object, for one kind of size
 * and one axis at a time. Nothing is cached, so asking a layout group measures its children again.
 */
#include "platform/ui/LayoutElement.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace {

enum class Kind { Min, Preferred, Flexible };

float Ask(const ILayoutElement& element, Kind kind, int axis) {
  switch (kind) {
    case Kind::Min:
      return axis == 0 ? element.minWidth() : element.minHeight();
    case Kind::Preferred:
      return axis == 0 ? element.preferredWidth() : element.preferredHeight();
    case Kind::Flexible:
      return axis == 0 ? element.flexibleWidth() : element.flexibleHeight();
  }
  return -1;
}

// The highest-priority value that is set; among equal priorities the largest.
float Read(const RectTransform* rect, Kind kind, int axis) {
  if (!rect || !rect->gameObject()) return 0;
  float best = -1;
  int bestPriority = -1000000;
  rect->gameObject()->VisitComponents<Component>([&](const Component* component) {
    const auto* element = component->As<const ILayoutElement>();
    if (!element || !component->enabled()) return;
    const float value = Ask(*element, kind, axis);
    // Skipped before priorities are compared, so an unset value hides nothing: a LayoutElement of
    // priority 1 holding -1 still lets an image of priority 0 answer 64.
    if (value < 0) return;
    const int priority = element->layoutPriority();
    if (priority > bestPriority || (priority == bestPriority && value > best)) {
      best = value;
      bestPriority = priority;
    }
  });
  return std::max(best, 0.0f);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) { return Read(rect, Kind::Min, axis); }

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  // The two values may come from different components: minimum 100 and preferred 64 give 100.
  return std::max(Read(rect, Kind::Min, axis), Read(rect, Kind::Preferred, axis));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) { return Read(rect, Kind::Flexible, axis); }

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
  // Without a rectangle or object there is nothing to place, so it counts as ignored.
  if (!rect || !rect->gameObject()) return true;
  bool ignores = false;
  rect->gameObject()->VisitComponents<LayoutElement>(
      [&](const LayoutElement* element) { ignores = ignores || (element->enabled() && element->ignoreLayout); });
  return ignores;
}
