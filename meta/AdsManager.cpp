#include "meta/AdsManager.h"

#include <string>

#include "analytics/EventsTrackingManager.h"
#include "ostrel/MainThreadInvoker.h"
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

void AdsManager::ShowAd(AdPlace ad, std::function<void()> callback) {
  const std::string place(PlaceName(ad));
  EventsTrackingManager::SendEvent("AdRequested_" + place);
  std::shared_ptr<IRewardedVideo> video = Ins() ? (*Ins())[ad] : nullptr;
  if (video && video->IsLoaded()) {
    EventsTrackingManager::SendEvent("AdShowed_" + place);
    EventsTrackingManager::SendEvent("AdShowed");
    video->OnUserEarnedReward(std::move(callback));
    video->Show();
    return;
  }
  // No video ready: the prize is given without one.
  if (callback) callback();
}
