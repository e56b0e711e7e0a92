#include "meta/AdsManager.h"

#include <string>

#include "analytics/EventsTrackingManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"

std::string_view AdsManager::PlaceName(AdPlace ad) {
  switch (ad) {
    case AdPlace::Swap:
      return "Swap";
    case AdPlace::Karma:
      return "Karma";
    case AdPlace::Coins:
      return "Coins";
  }
  return "Swap";
}

void AdsManager::Start() {
  const IAppInfo& app = Services::App();
  if (!app.IsDevelopmentEnvironment() && app.Platform() != RuntimePlatform::WebGL) {
    OutsideServices::RewardedVideo().Initialize(
        [] { MainThreadInvoker::InvokeInMainThread([] { isInitialized() = true; }); });
  }
  moneyAd = CreateAd(moneyAdID);
  karmaAd = CreateAd(karmaAdID);
  swapAd = CreateAd(swapAdID);
}

std::shared_ptr<IRewardedVideo> AdsManager::CreateAd(const std::string& unitId) const {
  const std::string unit =
      Services::App().IsDebugBuild() ? std::string(IRewardedVideoService::TEST_REWARDED_UNIT) : unitId;
  auto video = OutsideServices::RewardedVideo().CreateRewardedVideo(unit);
  if (video) video->LoadAd();
  return video;
}

std::shared_ptr<IRewardedVideo> AdsManager::operator[](AdPlace ad) {
  std::shared_ptr<IRewardedVideo>* held = &swapAd;
  const std::string* unit = &swapAdID;
  if (ad == AdPlace::Karma) {
    held = &karmaAd;
    unit = &karmaAdID;
  } else if (ad == AdPlace::Coins) {
    held = &moneyAd;
    unit = &moneyAdID;
  }
  std::shared_ptr<IRewardedVideo> taken = std::move(*held);
  *held = CreateAd(*unit);
  return taken;
}

std::function<void()> AdsManager::Occupy(AdPlace ad) {
  const auto place = static_cast<std::size_t>(ad);
  running_[place] = true;
  const Ref<AdsManager> self(this);
  return [self, place] {
    MainThreadInvoker::InvokeInMainThread([self, place] {
      if (self) self->running_[place] = false;
    });
  };
}

bool AdsManager::IsRunning(AdPlace ad) { return Ins() && Ins()->running_[static_cast<std::size_t>(ad)]; }

void AdsManager::ShowAd(AdPlace ad, std::function<void()> callback) {
  const std::string place(PlaceName(ad));
  // Where nothing covers the screen while a video plays, its button can be tapped again: that tap would
  // otherwise find no video ready and pay at once, or start another video.
  if (IsRunning(ad)) {
    Log::Debug("Rewarded video " + place + " is still running: the request does nothing");
    return;
  }
  EventsTrackingManager::SendEvent("AdRequested_" + place);
  AdsManager* ads = Ins();
  std::shared_ptr<IRewardedVideo> video = ads ? (*ads)[ad] : nullptr;
  if (video && video->IsLoaded()) {
    EventsTrackingManager::SendEvent("AdShowed_" + place);
    EventsTrackingManager::SendEvent("AdShowed");
    video->OnUserEarnedReward(std::move(callback));
    // The reward's work is queued before the place is freed, so both reach the main thread together.
    video->OnClosed(ads->Occupy(ad));
    video->Show();
    return;
  }
  // No video ready: the prize is given without one, and the place stays taken until the grant has been
  // queued for the main thread's next turn, so a second tap in this frame pays nothing.
  if (callback) callback();
  if (ads) ads->Occupy(ad)();
}
