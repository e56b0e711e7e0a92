// The game service as the game uses it (sign-in of the device's player with a server auth code for the
// cloud sign-in, achievements, the leaderboard, and the service's own achievements and leaderboard
// pages). Every report answers a success flag, except reveal. Completions may arrive on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Notification.h"

struct GameAchievement {
  std::string id;
  bool completed = false;
  std::int32_t currentSteps = 0;
  std::int32_t totalSteps = 0;
  bool revealed = true;
};

struct LeaderboardScore {
  std::string player;
  std::int64_t score = 0;
};

// What one of the service's pages shows; a panel of the game draws it.
struct GameServicePage {
  enum class Kind { Achievements, Leaderboard };
  Kind kind = Kind::Achievements;
  std::vector<GameAchievement> achievements;
  std::vector<LeaderboardScore> scores;
  std::string leaderboardId;
};

class IGameService {
 public:
  using Result = std::function<void(bool success)>;

  virtual ~IGameService() = default;

  // Configures the client (asking for a server auth code, no forced refresh) and makes it the active one.
  virtual void Activate() = 0;
  // Whether the local user is signed in.
  virtual bool IsAuthenticated() const = 0;
  virtual void Authenticate(Result done) = 0;
  // The server auth code of the last sign-in, for the cloud sign-in; empty when there is none.
  virtual std::string GetServerAuthCode() const = 0;

  // All achievements with their completed flags; none when they could not be loaded.
  virtual void LoadAchievements(std::function<void(std::optional<std::vector<GameAchievement>>)> done) = 0;
  virtual void IncrementAchievement(const std::string& id, std::int32_t steps, Result done) = 0;
  // Progress 100 unlocks the achievement.
  virtual void ReportProgress(const std::string& id, double progress, Result done) = 0;
  virtual void RevealAchievement(const std::string& id) = 0;
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId, Result done) = 0;

  // Open the service's pages: the page's content is loaded and raised through `PageShown`.
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI(const std::string& leaderboardId) = 0;

  static inline Notification<const GameServicePage&> PageShown;
};
