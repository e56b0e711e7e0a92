/*
 * Turns the state of the story into calls on the game service. LoadAchievements stores the
 * service's list, and the two checks take a snapshot of it; until a list has loaded they send
 * nothing. Tables filled on first need tie story tags, ranks and crime categories to achievement
 * ids, and NotCompleted drops finished or unlisted ids before a call goes out. List, tables and
 * years belong to the current run, and the mutex covers the list alone.
 */
#include "meta/AchievementsManager.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"
#include "save/SaveManager.h"
#include "story/state/DataManager.h"

namespace {

std::string Id(const std::string& name) {
  return Services::GetSettings().GetString("game_service.achievement." + name, name);
}

void Reported(bool success) { AchievementsManager::OnAchievement(success); }

}  // namespace

// Returns a shared pointer copied under the lock, so a caller can go on reading its list after a
// newer one has replaced it.
AchievementsManager::AchievementList AchievementsManager::allAchievements() {
  RunPart& part = Part();
  const std::lock_guard lock(part.listMutex);
  return part.list;
}

void AchievementsManager::allAchievements(AchievementList list) {
  RunPart& part = Part();
  const std::lock_guard lock(part.listMutex);
  part.list = std::move(list);
}

void AchievementsManager::LoadTables() {
  RunPart& part = Part();
  // A tag may stand in several rows: one "makeneck" relation moves both of its achievements.
  part.achievements = {{"makeneck", Id("makeneck_1")},
                       {"makeneck", Id("makeneck_2")},
                       {"isolator", Id("isolator")},
                       {"hospital", Id("hospital")},
                       {"killzek", Id("killzek")}};
  part.termAchievements = {Id("term_1"), Id("term_2"), Id("term_3"), Id("term_4")};
  part.onFree = {Id("on_free")};
  part.onFreeCat = {{"middle", Id("free_middle")}, {"lite", Id("free_lite")}, {"hard", Id("free_hard")}};
  part.onRank = {{400, Id("rank_400")}, {500, Id("rank_500")}, {600, Id("rank_600")}};
  part.tablesLoaded = true;
}

// The table accessors don't fill anything themselves, so a method that reads them calls this
// first.
void AchievementsManager::EnsureTables() {
  if (!Part().tablesLoaded) LoadTables();
}

bool AchievementsManager::NotCompleted(const std::vector<GameAchievement>& list, const std::string& id) {
  const auto found = std::find_if(list.begin(), list.end(), [&id](const GameAchievement& a) { return a.id == id; });
  return found != list.end() && !found->completed;
}

std::int32_t AchievementsManager::GameYears(std::int32_t step) {
  // Negative steps mirror the positive result, so the remainder below is never negative.
  if (step < 0) return -GameYears(-step);
  const std::int32_t whole = step / 12;
  const std::int32_t rest = step % 12;
  if (rest * 2 > 12) return whole + 1;
  // Exactly half a year goes to the even count: 18 steps give 1 rest 6 and become 2, while 30
  // steps give 2 rest 6 and stay 2.
  if (rest * 2 == 12) return whole % 2 == 0 ? whole : whole + 1;
  return whole;
}

void AchievementsManager::LoadAchievements(std::function<void()> callback) {
  OutsideServices::GameService().LoadAchievements(
      [callback = std::move(callback)](std::optional<std::vector<GameAchievement>> list) {
        // A failed load keeps the former list, and the callback runs either way.
        if (list) allAchievements(std::make_shared<const std::vector<GameAchievement>>(std::move(*list)));
        if (callback) callback();
      });
}

void AchievementsManager::CheckForAchievements() {
  const AchievementList list = allAchievements();
  if (!list) return;
  EnsureTables();
  IGameService& service = OutsideServices::GameService();
  if (DataManager::aftermath() && DataManager::aftermath()->tags) {
    for (const RelTag& relation : *DataManager::aftermath()->tags) {
      // A relation without an end node or name yields an empty tag, which matches no row of the
      // table.
      const std::string tag = relation.endNode && relation.endNode->name ? *relation.endNode->name : std::string();
      for (const AchievementPair& pair : achievements()) {
        if (pair.tag != tag || !NotCompleted(*list, pair.googleKey)) continue;
        service.IncrementAchievement(pair.googleKey, 1, Reported);
        Log::Info("Incremented " + tag + ",  " + pair.googleKey);
      }
    }
  }
  for (const auto& [threshold, id] : onRank()) {
    // Thresholds are tested independently: rank 550 completes both the 400 and the 500 entry,
    // unless the list already has them completed.
    if (DataManager::state().rank < threshold || !NotCompleted(*list, id)) continue;
    service.ReportProgress(id, 100.0, Reported);
    Log::Info("Completed rank " + id);
  }
}

void AchievementsManager::CheckForEndAchievements() {
  const std::int32_t gameYears = GameYears(DataManager::state().step);
  // The years are counted and saved before the list is looked at, so they aren't lost when the
  // service has given none.
  AddYears(gameYears);
  const AchievementList list = allAchievements();
  if (!list) return;
  EnsureTables();
  IGameService& service = OutsideServices::GameService();
  for (const std::string& id : termAchievements()) {
    if (!NotCompleted(*list, id)) continue;
    // The same years count towards every unfinished term achievement: a game of 30 steps adds 2 to
    // each.
    service.IncrementAchievement(id, gameYears, Reported);
    Log::Info("Incremented termAchievement,  " + id);
  }
  // Reveals just the first unfinished one in table order, so with term_1 completed the player sees
  // term_2 next.
  for (const std::string& id : termAchievements()) {
    if (!NotCompleted(*list, id)) continue;
    service.RevealAchievement(id);
    break;
  }
  // What follows rewards a release, so a dead character stops here with the term progress already
  // sent.
  if (DataManager::state().status == "dead") return;
  for (const std::string& id : onFree()) {
    if (!NotCompleted(*list, id)) continue;
    service.IncrementAchievement(id, 1, Reported);
    Log::Info("Incremented onFree,  " + id);
  }
  const std::string category =
      DataManager::state().crime && DataManager::state().crime->category ? *DataManager::state().crime->category : "";
  for (const auto& [key, id] : onFreeCat()) {
    if (key != category) continue;
    if (NotCompleted(*list, id)) {
      service.ReportProgress(id, 100.0, Reported);
      Log::Info("Incremented onFreeCat,  " + id);
    }
    break;
  }
}

void AchievementsManager::AddYears(std::int32_t added) {
  std::int32_t& served = years();
  served += added;
  // Passes on the new total, not the years just added.
  SaveManager::ReportYears(served);
}

void AchievementsManager::OnAchievement(bool succes) { Log::Info(succes ? "Achievement succes" : "Achievement fail"); }
