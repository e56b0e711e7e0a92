/*
 * Imitates rewarded videos with timed state changes: a video goes from Fresh through Loading to
 * Loaded or NoFill, and from Loaded to Shown, with no way back. Loads, and videos without a
 * player, end through the schedule's `OnMainAfter`, while the listeners' callbacks go through its
 * `After`. Videos link weakly to the service, so once it is gone a load does not start and a show
 * only logs a warning.
 */
#include "platform/ads/StandInRewardedVideoService.h"

#include <atomic>
#include <random>
#include <utility>

#include "platform/engine/Run.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"

namespace {

// A negative setting counts as unset, while zero is kept: `ads.video_seconds` of -1 gives 5
// seconds, 0 ends the video without a wait.
double Setting(const char* key, double fallback) {
  const double value = Services::GetSettings().GetDouble(key, fallback);
  return value >= 0 ? value : fallback;
}

}  // namespace

class StandInRewardedVideoService::Video final
    : public IRewardedVideo,
      public std::enable_shared_from_this<StandInRewardedVideoService::Video> {
 public:
  Video(std::weak_ptr<StandInRewardedVideoService> service, std::string unitId)
      : service_(std::move(service)), unitId_(std::move(unitId)) {}

  void LoadAd() override {
    const auto service = service_.lock();
    if (!service || state_ != State::Fresh) return;
    state_ = State::Loading;
    service->Record("load " + unitId_);
    const double fillRate = Setting("ads.fill_rate", 1.0);
    // The pending load holds the video weakly, so a video its owner drops while loading is freed
    // and the timer then finds nothing to update.
    std::weak_ptr<Video> self = weak_from_this();
    service->schedule_.OnMainAfter(Setting("ads.load_seconds", 2.0), [self, fillRate] {
      const auto video = self.lock();
      if (!video || video->state_ != State::Loading) return;
      bool filled = fillRate >= 1.0;
      // Rates of 1 and 0 are settled without drawing from the run's random numbers. At 0.3, a draw
      // of 0.2 fills and a draw of 0.5 does not.
      if (!filled && fillRate > 0.0)
        filled = std::uniform_real_distribution<double>(0, 1)(Run::Current().Random()) < fillRate;
      video->state_ = filled ? State::Loaded : State::NoFill;
      if (!filled) Log::Warning("Rewarded video not filled: " + video->unitId_);
    });
  }

  bool IsLoaded() const override { return state_ == State::Loaded; }

  void OnUserEarnedReward(std::function<void()> earned) override {
    const std::lock_guard lock(mutex_);
    earned_ = std::move(earned);
  }

  void OnClosed(std::function<void()> closed) override {
    const std::lock_guard lock(mutex_);
    closed_ = std::move(closed);
  }

  void Show() override {
    const auto service = service_.lock();
    if (!service || state_ != State::Loaded) {
      Log::Warning("Rewarded video shown before it loaded: " + unitId_);
      return;
    }
    // Leaving Loaded before playback starts is what makes a second `Show` stop at the check above.
    state_ = State::Shown;
    service->Record("show " + unitId_);
    const double seconds = Setting("ads.video_seconds", 5.0);
    const bool closedEarly = Services::GetSettings().GetBool("ads.closed_before_reward", false);
    // The video holds itself until it has ended.
    std::shared_ptr<Video> self = shared_from_this();
    // The reward needs both a viewer who stayed and the early-close setting off; `watched` true
    // with the setting on still runs only `closed`. If the service has gone by then, neither
    // callback runs.
    auto ended = [self, closedEarly](bool watched) {
      const auto service = self->service_.lock();
      if (!service) return;
      const bool rewarded = watched && !closedEarly;
      service->schedule_.After(0, [self, rewarded] {
        std::function<void()> earned;
        std::function<void()> closed;
        {
          // The callbacks are taken under the lock but run after it is released, so one that sets
          // a new callback on this video does not deadlock. `earned` runs before `closed`, the
          // order the interface promises.
          const std::lock_guard lock(self->mutex_);
          if (rewarded) earned = std::move(self->earned_);
          closed = std::move(self->closed_);
        }
        if (earned) earned();
        if (closed) closed();
      });
    };
    if (Player player = service->CurrentPlayer()) {
      player(unitId_, seconds, std::move(ended));
    } else {
      service->schedule_.OnMainAfter(seconds, [ended] { ended(true); });
    }
  }

 private:
  enum class State { Fresh, Loading, Loaded, NoFill, Shown };

  std::weak_ptr<StandInRewardedVideoService> service_;
  std::string unitId_;
  std::atomic<State> state_{State::Fresh};
  std::mutex mutex_;
  std::function<void()> earned_;
  std::function<void()> closed_;
};

void StandInRewardedVideoService::Initialize(std::function<void()> done) {
  Record("initialize");
  if (Services::GetSettings().GetBool("ads.initialize_fails", false)) {
    Log::Warning("The advertising service does not start (ads.initialize_fails)");
    return;
  }
  schedule_.After(Setting("ads.initialize_seconds", 0.5), [done = std::move(done)] {
    if (done) done();
  });
}

std::shared_ptr<IRewardedVideo> StandInRewardedVideoService::CreateRewardedVideo(std::string_view unitId) {
  Record("create " + std::string(unitId));
  // The weak link exists only when a shared pointer owns the service; otherwise it is empty and
  // the video could never load.
  return std::make_shared<Video>(weak_from_this(), std::string(unitId));
}

void StandInRewardedVideoService::SetPlayer(Player player) {
  const std::lock_guard lock(mutex_);
  player_ = std::move(player);
}

std::vector<std::string> StandInRewardedVideoService::Calls() const {
  const std::lock_guard lock(mutex_);
  return calls_;
}

void StandInRewardedVideoService::Record(std::string call) {
  const std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

// Returns a copy, so `Show` runs the player outside the lock and the player may itself call
// `SetPlayer` or `Calls`.
StandInRewardedVideoService::Player StandInRewardedVideoService::CurrentPlayer() const {
  const std::lock_guard lock(mutex_);
  return player_;
}
