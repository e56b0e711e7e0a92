#include "presentation/TextSpeed.h"

#include <algorithm>
#include <cstdlib>

#include "platform/services/Services.h"

namespace {

// A stored value within the range the game types at; a damaged negative value reads as instant.
int Stored() {
  return std::clamp(Services::Prefs().GetInt(TextSpeed::PREF_KEY, 0), 0, TextSpeed::MAX_SYMBOLS_PER_SECOND);
}

}  // namespace

float TextSpeed::Of(float windowSpeed) {
  if (!Services::Prefs().HasKey(PREF_KEY)) return windowSpeed;
  return static_cast<float>(Stored());
}

std::size_t TextSpeed::CurrentStep() {
  if (!Services::Prefs().HasKey(PREF_KEY)) return DEFAULT_STEP;
  const int stored = Stored();
  std::size_t best = DEFAULT_STEP;
  int bestDistance = -1;
  for (std::size_t i = 0; i < STEPS.size(); ++i) {
    // Only 0 itself is instant; any other speed is the typing step nearest to it.
    if ((STEPS[i].symbolsPerSecond == 0) != (stored == 0)) continue;
    const int distance = std::abs(STEPS[i].symbolsPerSecond - stored);
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void TextSpeed::SetStep(std::size_t step) {
  step = std::min(step, STEPS.size() - 1);
  Services::Prefs().SetInt(PREF_KEY, STEPS[step].symbolsPerSecond);
}
