#include "turn/StarsSlider.h"

#include <algorithm>

void StarsSlider::Value(float newValue) {
  value = std::clamp(newValue, 0.0f, 1.0f);
  Resize();
}

void StarsSlider::Resize() {
  // The clip uses the width measured last time, as the bar may not have its size before it is laid out.
  if (mask) mask->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width * value);
  if (self) width = self->rect().width;
  if (active) active->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
  for (const auto& row : horizontals) {
    if (row) row->spacing = spacing;
  }
  for (int i = 0; i < PLACES; ++i) {
    const bool used = i < starsCount;
    if (static_cast<size_t>(i) < bgStars.size() && bgStars[i]) bgStars[i]->SetActive(used);
    if (static_cast<size_t>(i) < activeStars.size() && activeStars[i]) activeStars[i]->SetActive(used);
  }
}

void StarsSlider::RemapReferences(const ObjectRemap& remap) {
  for (auto& star : bgStars) remap.Map(star);
  for (auto& star : activeStars) remap.Map(star);
  remap.Map(self);
  remap.Map(mask);
  remap.Map(active);
  for (auto& row : horizontals) remap.Map(row);
}
