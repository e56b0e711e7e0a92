// Where the character stands, kept on the screen while a turn runs and the status panel is away: the
// rank and the term left, each with its bar, between the money and karma counters; refreshed whenever
// the state or the language changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class StatusStrip : public Component {
 public:
  COMPONENT_CLONE(StatusStrip)

  Ref<Text> rankText;
  Ref<Text> termText;
  Ref<Slider> rankSlider;
  Ref<Slider> termSlider;

  void Refresh();

  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(rankText);
    remap.Map(termText);
    remap.Map(rankSlider);
    remap.Map(termSlider);
  }

 protected:
  void LateUpdate() override;

 private:
  std::int32_t rank_ = -1, term_ = -1, served_ = -1;
  std::string language_;
};
