// Rewarded videos for the three places that pay for one: the karma and money prizes and the character
// change. One video is kept loaded ahead for each place; taking it starts the next one loading at once.
// The advertising service answers on a thread of its own: whoever is paid hands the work to the main
// thread.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ostrel/Singleton.h"
#include "platform/ads/IRewardedVideoService.h"
#include "platform/engine/Run.h"

class AdsManager : public Ostrel::Singleton<AdsManager> {
 public:
  COMPONENT_CLONE(AdsManager)

  enum class AdPlace { Swap = 0, Karma = 1, Coins = 2 };

  // True once the advertising service has finished starting (never in the development environment or
  // the web build, where it is not started).
  static bool& isInitialized() { return Part().isInitialized; }

  // The service's unit of each place (scene-set).
  std::string karmaAdID;
  std::string moneyAdID;
  std::string swapAdID;

  // The video held for each place.
  std::shared_ptr<IRewardedVideo> karmaAd;
  std::shared_ptr<IRewardedVideo> moneyAd;
  std::shared_ptr<IRewardedVideo> swapAd;

  // Shows the held video of the place; `callback` runs once the reward is earned (on the service's
  // thread), or at once when no video is ready. While the place's last video plays, or its prize is still
  // on its way to the main thread, a request does nothing.
  static void ShowAd(AdPlace ad, std::function<void()> callback);
  static bool IsRunning(AdPlace ad);
  static std::string_view PlaceName(AdPlace ad);

  // Each hands over the video held for its place and holds a new one, loading, in its stead.
  std::shared_ptr<IRewardedVideo> operator[](AdPlace ad);
  std::shared_ptr<IRewardedVideo> GetSwapAd() { return (*this)[AdPlace::Swap]; }
  std::shared_ptr<IRewardedVideo> GetKarmaAd() { return (*this)[AdPlace::Karma]; }
  std::shared_ptr<IRewardedVideo> GetMoneyAd() { return (*this)[AdPlace::Coins]; }

 protected:
  void Start() override;

 private:
  // A video for the place's unit (the service's test unit in a debug build), already loading.
  std::shared_ptr<IRewardedVideo> CreateAd(const std::string& unitId) const;
  // Marks the place running; what it returns, called from any thread once the video has closed or its
  // grant has been queued, frees the place on the main thread.
  std::function<void()> Occupy(AdPlace ad);

  std::array<bool, 3> running_{};

  struct RunPart {
    bool isInitialized = false;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
