// The status panel of the game scene: the rank title with its bar and the term left (or, in the
// endless mode, the time served) with its bar. The turn controller refreshes it after each turn; its
// opening tells the turn controller that the forward button may come back.
#pragma once

#include <string>

#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "story/records/State.h"
#include "turn/WindowController.h"

class InfoController : public WindowController {
 public:
  COMPONENT_CLONE(InfoController)

  static constexpr float FULL_RANK = 700.0f;

  Ref<Text> rankText;
  Ref<Text> termText;
  Ref<Slider> rankSlider;
  Ref<Slider> termSlider;

  void RefreshRank();
  // What the panel and the strip over a turn show of a state.
  static std::string RankLine(const State& state);
  static float RankFill(const State& state);
  static std::string TermLine(const State& state);
  static float TermFill(const State& state);
  void RefreshTerm();
  void Show() override;
  // Bound to the panel's opening: lets the animation bring the panel in again.
  void Enabled();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Subscription languageChange_;
};
