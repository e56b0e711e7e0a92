#include "turn/StarsSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Reading.h"

void StarsSlider::Value(float newValue) {
  value = std::clamp(newValue, 0.0f, 1.0f);
  Resize();
}

std::string StarsSlider::Stars(float value, int places) {
  places = std::clamp(places, 0, PLACES);
  // In half stars, as the bar can show half a place filled.
  const int halves = static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * static_cast<float>(places) * 2));
  std::string out;
  for (int i = 0; i < places; ++i) {
    const int filled = halves - 2 * i;
    out += filled >= 2 ? "★" : filled == 1 ? "½" : "☆";
  }
  return out;
}

void StarsSlider::Resize() {
  if (auto* reading = GetComponent<Reading>()) reading->words = Stars(value, starsCount);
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
