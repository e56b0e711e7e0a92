// Widens a counter's background with the number of characters it shows: `minSize` up to `minDigits`
// characters, `deltaSize` more for each further one. Scene bindings call the three setters.
#pragma once

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Ostrel {

class CounterFitter : public Component {
 public:
  COMPONENT_CLONE(CounterFitter)
  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(counter);
    remap.Map(bg);
  }

  Ref<Text> counter;   // found among the children when the component is created
  Ref<RectTransform> bg;
  int minDigits = 1;
  float minSize = 0;
  float deltaSize = 0;

  void SetCounterTo(int to);
  // Shown with group separators and `digitsAfterDot` decimals.
  void SetCounterTo(float to, int digitsAfterDot);
  // Re-fits to the whole number the text already shows.
  void SetText();

 protected:
  void Awake() override;

 private:
  void FindCounter();
  void FitBackground(int characters);
};

}  // namespace Ostrel
