/*
 * Turns a tap on a star into a stored mark and a redrawn row of stars, then, after a short delay,
 * into analytics, the page's closing animation and possibly the store page.
 */
#include "meta/RatePageController.h"

#include <algorithm>
#include <string>

#include "analytics/EventsTrackingManager.h"
#include "ostrel/FunctionsInvoker.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/StorePage.h"

void RatePageController::Rate(int r) {
  if (r < 1 || r > MAX_STARS) {
    Log::Warning("Rating out of range: " + std::to_string(r));
    return;
  }
  if (rated_) return;
  rated_ = true;
  // Stored before the delay, whatever the number of stars: InfoPagesController offers the page
  // only while this is 0.
  Services::Prefs().SetInt(rateKey, 1);
  // A rating of 3 fills indexes 0 to 2 and empties 3 and 4.
  for (std::size_t i = 0; i < stars.size(); ++i) {
    if (stars[i]) stars[i]->sprite = static_cast<int>(i) < r ? filled : empty;
  }
  // The delayed action holds the page and the number instead of `this`, so it does not need this
  // component to exist by then.
  Ref<GameObject> page = ratePage;
  Ostrel::FunctionsInvoker::AddActionWithDelay(
      [r, page] {
        EventsTrackingManager::SendEvent("App_Rate_Rated_" + std::to_string(r), static_cast<double>(r));
        EventsTrackingManager::SendEvent("App_Rate_Rated");
        if (page) {
          if (auto* animator = page->GetComponent<Animator>()) animator->Play(AnimatorState::DISABLE);
        }
        if (r == MAX_STARS) StorePage::Open();
      },
      CLOSE_DELAY, false);
}

void RatePageController::RemapReferences(const ObjectRemap& remap) {
  for (auto& star : stars) remap.Map(star);
  remap.Map(ratePage);
}
