// The advertising service of this machine: videos that "load" and "play" on the frame loop's time and
// answer on a thread of their own, tuned by the settings [ads] so that a developer can reach every case:
//
//   ads.fill_rate             share of loads that get a video (0 to 1; default 1)
//   ads.load_seconds          how long a load takes (default 2)
//   ads.video_seconds         how long a video plays (default 5)
//   ads.initialize_seconds    how long the start takes (default 0.5)
//   ads.initialize_fails      the start never completes (default false)
//   ads.closed_before_reward  every video is closed before its reward (default false)
//
// A video plays on the player a front-end installs (a countdown the viewer may close early); without
// one it plays unseen and is watched to its end.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/IRewardedVideoService.h"
#include "platform/outside/StandInSchedule.h"

// Made by std::make_shared: its videos keep a weak link to it.
class StandInRewardedVideoService final : public IRewardedVideoService,
                                          public std::enable_shared_from_this<StandInRewardedVideoService> {
 public:
  // Plays a video of `seconds` for `unitId`, then calls `ended` once on the main thread: true when the
  // viewer watched it to its end, false when closed before.
  using Player =
      std::function<void(const std::string& unitId, double seconds, std::function<void(bool watched)> ended)>;

  void Initialize(std::function<void()> done) override;
  std::shared_ptr<IRewardedVideo> CreateRewardedVideo(std::string_view unitId) override;

  void SetPlayer(Player player);
  // What the service was asked for, in order: "initialize", "create <unit>", "load <unit>", "show <unit>".
  std::vector<std::string> Calls() const;

  StandInSchedule& schedule() { return schedule_; }

 private:
  class Video;
  void Record(std::string call);
  Player CurrentPlayer() const;

  mutable std::mutex mutex_;
  Player player_;
  std::vector<std::string> calls_;
  StandInSchedule schedule_;
};
