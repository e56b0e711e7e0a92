#include "turn/CounterController.h"

#include <charconv>
#include <string>

#include "platform/log/Log.h"
#include "story/state/DataManager.h"

// Both notifications are heard and `isKarma` is read when one comes, so a counter wired after it was
// created still follows the right figure.
void CounterController::Awake() {
  karmaChanged_ = Subscription(DataManager::KarmaChanged(), [this](std::int32_t value) {
    if (isKarma) SetCounterTo(value);
  });
  moneyChanged_ = Subscription(DataManager::MoneyChanged(), [this](std::int32_t value) {
    if (!isKarma) SetCounterTo(value);
  });
}

void CounterController::Start() { SetCounterTo(isKarma ? DataManager::Karma() : DataManager::Money()); }

void CounterController::OnDestroy() {
  karmaChanged_.Reset();
  moneyChanged_.Reset();
}

void CounterController::SetCounterTo(std::int32_t to) {
  if (counter) counter->text = std::to_string(to);
  // A negative number counts as one digit, so it keeps the narrow widths.
  int digits = 1;
  for (std::int32_t rest = to; rest >= 10; rest /= 10) ++digits;
  const bool narrow = digits <= NARROW_DIGITS;
  const float bgWidth = narrow ? NARROW_BG : DIGIT_WIDTH * static_cast<float>(digits) + BG_PADDING;
  const float textWidth = narrow ? NARROW_TEXT : DIGIT_WIDTH * static_cast<float>(digits);
  if (bg) bg->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, bgWidth);
  if (counter) {
    if (RectTransform* rect = RectTransform::Ensure(counter->gameObject())) {
      rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, textWidth);
    }
  }
}

void CounterController::SetText() {
  if (!counter) return;
  const std::string& text = counter->text;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    Log::Warning("Counter: the text is not a number: " + text);
    return;
  }
  SetCounterTo(value);
}

void CounterController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(counter);
  remap.Map(bg);
}
