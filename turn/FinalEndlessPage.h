// The end page of the endless mode: the name, the age, the months survived with their score, the
// highest rank reached, and the score, which becomes the player's record.
#pragma once

#include "platform/engine/Object.h"
#include "platform/ui/Text.h"
#include "turn/FinalPageController.h"
#include "turn/WindowController.h"

class FinalEndlessPage : public WindowController {
 public:
  COMPONENT_CLONE(FinalEndlessPage)

  static constexpr std::int32_t SCORE_PER_MONTH = 100;

  Ref<Text> Name;
  Ref<Text> info;
  Ref<Text> score;

  void Show() override;

  void RemapReferences(const ObjectRemap& remap) override;
};
