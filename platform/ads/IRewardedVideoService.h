// The rewarded-video advertising service as the game reaches it: started once, then one video per unit
// id, loaded ahead and shown on request. Its answers (the start's completion, a video's reward) may come
// on a thread of the service's own; whoever listens hands its work to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class IRewardedVideo {
 public:
  virtual ~IRewardedVideo() = default;

  // Starts loading the video (an empty ad request). A video that fails to load stays not loaded.
  virtual void LoadAd() = 0;
  virtual bool IsLoaded() const = 0;
  // `earned` runs when the viewer has watched long enough to earn the reward; a video closed before
  // that never runs it. Set before `Show`.
  virtual void OnUserEarnedReward(std::function<void()> earned) = 0;
  // `closed` runs once the shown video has gone, watched or not, after the reward's notification if any.
  // Set before `Show`.
  virtual void OnClosed(std::function<void()> closed) = 0;
  // Shows a loaded video; a video not loaded shows nothing. A video is shown once.
  virtual void Show() = 0;
};

class IRewardedVideoService {
 public:
  virtual ~IRewardedVideoService() = default;

  // The unit the service publishes for rewarded videos in test builds: it always fills and pays nothing.
  static constexpr std::string_view TEST_REWARDED_UNIT = "ca-app-pub-3940256099942544/5224354917";

  // Starts the service; `done` runs once it has started. A service that cannot start never runs it.
  virtual void Initialize(std::function<void()> done) = 0;
  // A new video for the unit, not loaded yet.
  virtual std::shared_ptr<IRewardedVideo> CreateRewardedVideo(std::string_view unitId) = 0;
};

// Where there is no advertising service (the web page): it never starts and makes no videos, so nothing is
// ever ready to show.
class NoRewardedVideoService final : public IRewardedVideoService {
 public:
  void Initialize(std::function<void()>) override {}
  std::shared_ptr<IRewardedVideo> CreateRewardedVideo(std::string_view) override { return nullptr; }
};
