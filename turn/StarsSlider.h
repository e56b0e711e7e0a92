// The five-place star bar: a row of empty stars with a clipped row of filled stars over it, the clip
// as wide as the value's share of the bar. Used for the luck boost window's chance and figure, and
// for the skills on the character cards.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

class StarsSlider : public Component {
 public:
  COMPONENT_CLONE(StarsSlider)

  static constexpr int PLACES = 5;

  int starsCount = 5;                        // how many of the five places are used
  std::vector<Ref<GameObject>> bgStars;      // the empty stars, five places
  std::vector<Ref<GameObject>> activeStars;  // the filled stars, five places
  Ref<RectTransform> self;                   // its width is the bar's full width
  Ref<RectTransform> mask;                   // clips the filled stars at the value
  Ref<RectTransform> active;                 // the row of filled stars, always as wide as the bar
  float value = 0;                           // 0..1
  std::vector<Ref<HorizontalLayoutGroup>> horizontals;
  float spacing = 0;
  float width = 0;  // the bar's width as last measured

  float Value() const { return value; }
  // Clamped to 0..1; resizes the bar.
  void Value(float newValue);
  // How the bar reads out of sight, a character a place: "★★½☆☆" for 0.5 of five.
  static std::string Stars(float value, int places);

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override { Resize(); }

 private:
  void Resize();
};
