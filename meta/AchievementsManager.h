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
#include "platform/engine/Run.h"
#include "platform/gameservice/IGameService.h"

class AchievementsManager {
 public:
  using AchievementList = std::shared_ptr<const std::vector<GameAchievement>>;

  // The years counter of the bookkeeping; the save restores it.
  static std::int32_t& years() { return Part().years; }

  // The tables, in their fixed order (maps keep their insertion order).
  static std::vector<AchievementPair>& achievements() { return Part().achievements; }
  static std::vector<std::string>& termAchievements() { return Part().termAchievements; }
  static std::vector<std::string>& onFree() { return Part().onFree; }
  static std::vector<std::pair<std::string, std::string>>& onFreeCat() { return Part().onFreeCat; }
  static std::vector<std::pair<std::int32_t, std::string>>& onRank() { return Part().onRank; }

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

 private:
  static void EnsureTables();
  // True when the list has the id and its completed flag is clear; an id missing from it is skipped.
  static bool NotCompleted(const std::vector<GameAchievement>& list, const std::string& id);

  // The bookkeeping of the run. The list may be replaced from the game service's thread.
  struct RunPart {
    std::int32_t years = 0;
    std::vector<AchievementPair> achievements;
    std::vector<std::string> termAchievements;
    std::vector<std::string> onFree;
    std::vector<std::pair<std::string, std::string>> onFreeCat;
    std::vector<std::pair<std::int32_t, std::string>> onRank;
    std::mutex listMutex;
    AchievementList list;
    bool tablesLoaded = false;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
