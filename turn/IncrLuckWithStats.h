// The luck boost window for a variant that depends on one of the character's figures: besides the
// price it shows the figure and the chance of success that it gives, as star bars.
#pragma once

#include "turn/IncrLuckController.h"
#include "turn/StarsSlider.h"

class IncrLuckWithStats : public IncrLuckController {
 public:
  COMPONENT_CLONE(IncrLuckWithStats)

  Ref<StarsSlider> chance;
  Ref<StarsSlider> stat;
  Ref<::Text> statLabel;

  void Show() override;

  // The figure a variant depends on: "strength", "vitality", agility for any other name.
  static int Figure(const std::string& depStat);

  void RemapReferences(const ObjectRemap& remap) override;
};
