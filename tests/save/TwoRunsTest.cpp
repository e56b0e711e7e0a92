// Two runs of the game in one process (a test, a bot beside the player): each has its own game in play,
// save, language, bookkeeping and links, so neither sees what the other did.
#include <gtest/gtest.h>

#include "meta/AchievementsManager.h"
#include "platform/engine/Run.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/Services.h"
#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "story/client/Requests.h"
#include "story/state/DataManager.h"

namespace {

Event EventNumber(std::int32_t id) {
  Event event;
  event.id = id;
  return event;
}

TEST(TwoRuns, NeitherSeesTheOthersGame) {
  ScopedServices services;
  services.app().language = SystemLanguage::English;
  const ::Run first(1);
  DataManager::state().money = 50;
  SaveManager::data() = SaveData{};
  LocalizationManager::Language("ru");
  AchievementsManager::years() = 4;
  Requests::PlayerMoved().Raise(EventNumber(3), DataManager::state());
  ASSERT_TRUE(SaveManager::data()->currEvent);
  {
    const ::Run second(2);
    EXPECT_EQ(DataManager::state().money, 0);
    EXPECT_FALSE(SaveManager::data().has_value());
    EXPECT_EQ(LocalizationManager::Language(), "en");
    EXPECT_EQ(AchievementsManager::years(), 0);
    SaveManager::data() = SaveData{};
    Requests::PlayerMoved().Raise(EventNumber(8), DataManager::state());
    ASSERT_TRUE(SaveManager::data()->currEvent);
    EXPECT_EQ(SaveManager::data()->currEvent->id, 8) << "the second run is linked too";
  }
  EXPECT_EQ(DataManager::state().money, 50);
  EXPECT_EQ(SaveManager::data()->currEvent->id, 3) << "the second run's answer reached only its own save";
  EXPECT_EQ(LocalizationManager::Language(), "ru");
  EXPECT_EQ(AchievementsManager::years(), 4);
}

}  // namespace
