// The rating page of the menu: five stars, the rating's analytics, and the game's store page for a
// five-star rating. `showRate` tells the menu's info pages that the player deserves the page next time.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Run.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Image.h"

class RatePageController : public Component {
 public:
  COMPONENT_CLONE(RatePageController)

  static constexpr const char* rateKey = "isRated";
  static constexpr int MAX_STARS = 5;
  // Game time between the choice and the page going, so the player sees the stars fill.
  static constexpr float CLOSE_DELAY = 0.5f;

  static bool& showRate() { return Part().showRate; }

  std::vector<Ref<Image>> stars;  // in order from the first star
  Ref<GameObject> ratePage;       // has an animation state machine with "Disable"
  std::shared_ptr<Sprite> filled;
  std::shared_ptr<Sprite> empty;

  // `r` stars chosen, 1 to 5 (bound to the star buttons). One rating per showing of the page: taps on
  // the stars while it closes change nothing.
  void Rate(int r);

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override { rated_ = false; }

 private:
  bool rated_ = false;

  struct RunPart {
    bool showRate = false;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
