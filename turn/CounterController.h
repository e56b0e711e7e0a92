// A money or karma counter: follows the state holder's change notification and widens its
// background for numbers of more than three digits.
#pragma once

#include <cstdint>

#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class CounterController : public Component {
 public:
  COMPONENT_CLONE(CounterController)

  static constexpr int NARROW_DIGITS = 3;
  static constexpr float NARROW_BG = 160.0f;
  static constexpr float NARROW_TEXT = 63.0f;
  static constexpr float DIGIT_WIDTH = 21.0f;
  static constexpr float BG_PADDING = 97.0f;

  Ref<Text> counter;
  bool isKarma = false;  // follows karma, else money
  Ref<RectTransform> bg;

  void SetCounterTo(std::int32_t to);
  // Applies the number the text holds again (after the scene changed the text).
  void SetText();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Subscription karmaChanged_;
  Subscription moneyChanged_;
};
