// The purchase panel of the game scene in play, on the stand-ins: the packs with their prices, a pack
// bought, the prize for a video and its lock, and the video a screen shows, closed early or watched.
#include <gtest/gtest.h>

#include "meta/AdsManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "ostrel/TickingMachine.h"
#include "platform/store/StandInPurchasingService.h"
#include "scenes/VideoOverlay.h"
#include "tests/scenes/GameSceneFixture.h"

namespace {

class PurchasePanelTest : public GameSceneFixture {
 protected:
  ScopedOutsideServices outside;

  PurchasePanelTest() {
    services.app().debugBuild = false;
    EXPECT_FALSE(services.settings().LoadString("[ads]\nload_seconds = 1\nvideo_seconds = 5").has_value());
    GameObject* managers = GameObject::Create("Managers");
    managers->AddComponent<MainThreadInvoker>();
    managers->AddComponent<Ostrel::TickingMachine>();
    managers->AddComponent<AdsManager>();
    SaveManager::data() = SaveData{};
    State state = Serving();
    state.money = 50;
    state.karma = 5;
    Open(state);
  }

  // As the turn opens it when a variant costs more than the character has.
  void OpenPanel() {
    Object("IAP")->SetActive(true);
    ASSERT_TRUE(WaitForControl(ControlName::CLOSE_IAP));
  }
};

TEST_F(PurchasePanelTest, APackBoughtAndAPrizeWatchedThenLockedForAnHour) {
  OpenPanel();
  ASSERT_TRUE(WaitFor([] { return TextOf("Price", ControlName::IAP_PACKS[2]) == "$9.99"; }, 2));
  ASSERT_TRUE(Press(ControlName::IAP_PACKS[2]));
  ASSERT_TRUE(WaitFor([] { return DataManager::Money() == 50 + 13000; }, 2));
  EXPECT_EQ(SaveManager::GetBackupSave()->state->money, 50 + 13000) << "the grant is saved";
  EXPECT_TRUE(outside.store().OwedPurchases().empty());

  ASSERT_TRUE(Press(ControlName::PRIZE_MONEY));
  RunFor(0.5);
  ASSERT_TRUE(Press(ControlName::PRIZE_MONEY)) << "nothing covers the panel while a video plays unseen";
  ASSERT_TRUE(WaitFor([] { return DataManager::Money() != 50 + 13000; }, 6));
  ASSERT_TRUE(WaitFor([] { return TextOf("Countdown", ControlName::PRIZE_MONEY) == "59:58"; }, 3));
  EXPECT_FALSE(Reachable(ControlName::PRIZE_MONEY)) << "locked under its cover";
  EXPECT_TRUE(Shown("Locked"));
  RunFor(5);
  EXPECT_EQ(DataManager::Money(), 50 + 13000 + 300) << "one video, one prize";

  // The karma tab's prize is a counter of its own, unlocked.
  ASSERT_TRUE(Press(ControlName::IAP_TAB_RIGHT));
  ASSERT_TRUE(WaitForControl(ControlName::PRIZE_KARMA, 1));
  ASSERT_TRUE(WaitFor([] { return TextOf("Price", ControlName::IAP_PACKS[4]) == "$0.99"; }, 1));
  ASSERT_TRUE(Press(ControlName::IAP_PACKS[4]));
  ASSERT_TRUE(WaitFor([] { return DataManager::Karma() == 5 + 50; }, 2));
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(PurchasePanelTest, AVideoOnScreenClosedEarlyPaysNothingAndWatchedToItsEndPays) {
  InstallVideoOverlay();
  RunFor(1.1);  // the videos have loaded
  OpenPanel();
  ASSERT_TRUE(Press(ControlName::PRIZE_MONEY));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_VIDEO, 1));
  EXPECT_FALSE(Reachable(ControlName::PRIZE_MONEY)) << "the video covers the panel: no second tap pays again";
  RunFor(2);
  EXPECT_EQ(GameObject::Find("AdVideo")->FindDescendant<::Text>("Countdown")->text, "3");
  ASSERT_TRUE(Press(ControlName::CLOSE_VIDEO));
  RunFor(4);
  EXPECT_EQ(DataManager::Money(), 50) << "closed early";
  EXPECT_TRUE(Reachable(ControlName::PRIZE_MONEY));

  ASSERT_TRUE(Press(ControlName::PRIZE_MONEY));
  ASSERT_TRUE(WaitForControl(ControlName::CLOSE_VIDEO, 1));
  ASSERT_TRUE(WaitFor([] { return DataManager::Money() == 350; }, 6));
  EXPECT_FALSE(Reachable(ControlName::CLOSE_VIDEO));
  EXPECT_FALSE(Reachable(ControlName::PRIZE_MONEY));
}

}  // namespace
