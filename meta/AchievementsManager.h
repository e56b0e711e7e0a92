// The player's years served over all games, and the rules that turn story outcomes into game-service
// achievement progress: story tags and ranks after each answer, the term, release and category
// achievements at the end of a game. Achievement ids are settings ("game_service.achievement.*"); an
// id without a setting is the table entry's own name, which the reference game service accepts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "meta/AchievementPair.h"
#include "platform/gameservice/IGameService.h"

class AchievementsManager {
 public:
  // The years counter of the bookkeeping; the save restores it.
  static inline std::int32_t years = 0;

  // The tables, in their fixed order (maps keep their insertion order).
  static inline std::vector<AchievementPair> achievements;
  static inline std::vector<std::string> termAchievements;
  static inline std::vector<std::string> onFree;
  static inline std::vector<std::pair<std::string, std::string>> onFreeCat;
  static inline std::vector<std::pair<std::int32_t, std::string>> onRank;

  using AchievementList = std::shared_ptr<const std::vector<GameAchievement>>;
  // The last list loaded from the game service; null until the first successful load. Replaced whole.
  static AchievementList allAchievements();
  static void allAchievements(AchievementList list);

  // Fills the tables from the settings; done on first use.
  static void LoadTables();

  static void LoadAchievements(std::function<void()> callback);
  static void CheckForAchievements();
  static void CheckForEndAchievements();
  static void AddYears(std::int32_t years);
  static void OnAchievement(bool succes);

  // A game's years from its events played: step / 12 rounded to the nearest, halves to the even one.
  static std::int32_t GameYears(std::int32_t step);

  // Back to the starting values of a fresh process, for tests and a new run.
  static void Reset();

 private:
  static void EnsureTables();
  // True when the list has the id and its completed flag is clear; an id missing from it is skipped.
  static bool NotCompleted(const std::vector<GameAchievement>& list, const std::string& id);

  static inline std::mutex listMutex_;
  static inline AchievementList list_;
  static inline bool tablesLoaded_ = false;
};
