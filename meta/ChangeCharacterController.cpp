#include "meta/ChangeCharacterController.h"

#include "analytics/EventsTrackingManager.h"
#include "meta/AdsManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/log/Log.h"

void ChangeCharacterController::ShowAdAndSetMode() {
  if (!AdsManager::isInitialized) return;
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
