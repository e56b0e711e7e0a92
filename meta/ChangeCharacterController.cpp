#include "meta/ChangeCharacterController.h"

#include "analytics/EventsTrackingManager.h"
#include "meta/AdsManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/log/Log.h"
#include "story/client/Requests.h"

void ChangeCharacterController::ShowAdAndSetMode() {
  if (!AdsManager::isInitialized()) return;
  // The character asked for last is still on its way: no second one, and no advert for it.
  if (Requests::InFlight("ResetPlayer")) return;
  Ref<ChangeCharacterController> self(this);
  AdsManager::ShowAd(AdsManager::AdPlace::Swap, [self] {
    MainThreadInvoker::InvokeInMainThread([self] {
      if (self) self->OnReward();
    });
  });
}

void ChangeCharacterController::OnReward() {
  Log::Info("VideoViewed");
  onReward.Raise();
  EventsTrackingManager::SendEvent("Profile_Changed");
}
