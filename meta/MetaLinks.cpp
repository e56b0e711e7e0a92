/*
 * Ties the meta-game to the state, turn and save code through lambdas that capture nothing, and so
 * depend on no object's lifetime.
 */
#include "meta/MetaLinks.h"

#include "meta/AchievementsManager.h"
#include "meta/RatePageController.h"
#include "meta/SocialManager.h"
#include "save/SaveManager.h"
#include "story/state/DataManager.h"
#include "turn/FinalPageController.h"

void LinkMeta() {
  DataManager::ChangesShown().Add([] { AchievementsManager::CheckForAchievements(); });
  FinalPageController::SentenceEnded().Add([] {
    AchievementsManager::CheckForEndAchievements();
    AchievementsManager::LoadAchievements(nullptr);
  });
  // This just raises the run's flag; the page opens when InfoPagesController next checks it.
  FinalPageController::offerRating() = [] { RatePageController::showRate() = true; };
  SaveManager::Links& links = SaveManager::links();
  links.restoreYears = [](std::int32_t years) { AchievementsManager::years() = years; };
  links.reportScore = [](std::int64_t score) { SocialManager::ReportScore(score); };
}
