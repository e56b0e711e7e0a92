// A whole lite sentence in the built game scene against the reference server running in-process over
// real HTTP: a new player, the first event asked for at once, then turn after turn pressed as a
// player would until the end page.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "app/autoplay/ControlChoice.h"
#include "platform/engine/Engine.h"
#include "platform/http/CurlHttp.h"
#include "platform/services/ContentResources.h"
#include "server/Content.h"
#include "server/ReferenceServer.h"
#include "tests/scenes/GameSceneFixture.h"

namespace {

constexpr const char* kToken = "Sc3neT0ken!for@the0game!SceneTests12345";

class GameSceneServerTest : public GameSceneFixture {
 protected:
  std::unique_ptr<ReferenceServer> server;
  std::string started;

  GameSceneServerTest() {
    ServerOptions options = ServerOptions::InProcess();
    options.token = kToken;
    options.accessLog = false;
    options.seed = 7;
    server = std::make_unique<ReferenceServer>(options);
    started = server->Start();
    Services::InstallHttp(std::make_shared<CurlHttp>());
    // The shipped packs, explanations and phrase groups, as the game reads them.
    Services::InstallResources(std::make_shared<ContentResources>());
    Settings& settings = services.settings();
    settings.Set("server.api_url", server->ApiUrl());
    settings.Set("server.story_url", server->StoryUrl());
    settings.Set("server.pack_store_url", server->ApiUrl());
    settings.Set("server.content_url", server->ApiUrl());
    settings.Set("server.api_token", kToken);
    Requests::LoadAddresses();
  }
  // The client lets go first, so its kept-alive connections close and the server stops at once.
  ~GameSceneServerTest() override {
    Services::InstallHttp(std::make_shared<FakeHttp>());
    server->Stop();
  }

  bool Call(void (*request)(Requests::Callback)) {
    bool done = false;
    request([&done] { done = true; });
    return WaitFor([&done] { return done; }, 60);
  }
};

TEST_F(GameSceneServerTest, PlaysAWholeLiteSentenceFromTheFirstEventToTheEndPage) {
  ASSERT_EQ(started, "");
  ASSERT_TRUE(Call(&Requests::CreatePlayer));
  bool reset = false;
  Requests::ResetPlayer("lite", [&reset] { reset = true; });
  ASSERT_TRUE(WaitFor([&reset] { return reset; }, 60));
  ASSERT_EQ(DataManager::state().status.value_or(""), "alive");
  ASSERT_EQ(DataManager::state().step, 0);
  ASSERT_TRUE(DataManager::state().crime);
  EXPECT_EQ(DataManager::state().crime->category.value_or(""), "lite");

  BuildGameScene();
  ASSERT_TRUE(WaitForControl(ControlName::VARIANTS[0], 60)) << "a character without events gets the first one at once";

  // The headless player's rules: controls known by their whole names, earlier groups first, a random
  // pick inside a group, any other control when none is known, never one that leaves the game.
  std::mt19937 random(11);
  std::int32_t lastStep = DataManager::newState().step;
  int turns = 0;
  int presses = 0;
  double nextThink = 0;
  const bool ended = WaitFor(
      [&] {
        if (Shown("FinalPage")) return true;
        if (DataManager::newState().step != lastStep) {
          lastStep = DataManager::newState().step;
          ++turns;
        }
        if (Time::time() < nextThink) return false;
        nextThink = Time::time() + 0.3;
        const auto controls = EventSystem::VisibleControls();
        ControlChoice::Picks choice = ControlChoice::Preferred(controls);
        if (choice.empty()) choice = ControlChoice::Allowed(controls);
        if (choice.empty()) return false;
        const auto* picked = choice[std::uniform_int_distribution<size_t>(0, choice.size() - 1)(random)];
        if (picked->control->gameObject()->name == ControlName::NEW_LIFE) return true;
        EventSystem::Tap(picked->rect.center());
        ++presses;
        return false;
      },
      3 * 3600);
  ASSERT_TRUE(ended) << "no end page after " << turns << " turns and " << presses << " presses; state step "
                     << DataManager::state().step << ", status " << DataManager::state().status.value_or("null");

  const State& state = DataManager::state();
  RecordProperty("turns", turns);
  RecordProperty("end", state.status.value_or("null"));
  RecordProperty("months", state.termCounter);
  EXPECT_TRUE(state.status == "free" || state.status == "dead") << state.status.value_or("null");
  EXPECT_GT(turns, 3);
  EXPECT_FALSE(Shown("FinalEndlessPage"));
  EXPECT_NE(TextOf("Info", "FinalPage"), FinalPageController::PLACEHOLDER) << "the summary was built";
  EXPECT_EQ(TextOf("Status", "FinalPage"), LocalizationManager::Localize(state.status.value_or("")));
  EXPECT_TRUE(Sent(state.status == "dead" ? "Game_End_Die" : "Game_End_Free"));
  EXPECT_TRUE(Reachable(ControlName::NEW_LIFE));
  EXPECT_EQ(log->Count(LogLevel::Error), 0u)
      << (log->Texts(LogLevel::Error).empty() ? "" : log->Texts(LogLevel::Error)[0]);
}

// The story server is told the character's items by the body of each request, the cached state: an
// item bought and then thrown away in the windows must be gone from the state the next turn brings.
TEST_F(GameSceneServerTest, AnItemBoughtAndThrownAwayStaysGoneAfterTheNextTurn) {
  ASSERT_EQ(started, "");
  ASSERT_TRUE(Call(&Requests::CreatePlayer));
  bool reset = false;
  Requests::ResetPlayer("lite", [&reset] { reset = true; });
  ASSERT_TRUE(WaitFor([&reset] { return reset; }, 60));
  BuildGameScene();
  // The first event, answered the way the headless player answers, up to the status panel.
  std::mt19937 random(3);
  ASSERT_TRUE(WaitFor(
      [&] {
        if (Reachable(ControlName::FORWARD)) return true;
        const auto controls = EventSystem::VisibleControls();
        const ControlChoice::Picks choice = ControlChoice::Preferred(controls);
        if (!choice.empty()) EventSystem::Tap(choice[random() % choice.size()]->rect.center());
        RunFor(0.3);
        return false;
      },
      600));
  ASSERT_TRUE(DataManager::state().shop && !DataManager::state().shop->empty()) << "the server stocks the shop";
  const Item offered = DataManager::state().shop->front();
  const auto held = [id = offered.id] {
    const List<Item>& items = DataManager::state().inventory;
    return items ? std::count_if(items->begin(), items->end(), [id](const Item& item) { return item.id == id; }) : 0;
  };
  const auto before = held();
  DataManager::Money(DataManager::Money() + offered.priceInStore);

  ASSERT_TRUE(Press(ControlName::SHOP_OPEN));
  ASSERT_TRUE(Press(ControlName::SHOP_SLOTS[0]));
  ASSERT_TRUE(Press(ControlName::BUY));
  ASSERT_EQ(held(), before + 1);
  ASSERT_TRUE(Press(ControlName::CLOSE_SHOP));
  ASSERT_TRUE(Press(ControlName::INVENTORY_OPEN));
  const size_t last = DataManager::state().inventory->size() - 1;
  ASSERT_LT(last, ControlName::INVENTORY_SLOTS.size());
  ASSERT_TRUE(Press(ControlName::INVENTORY_SLOTS[last]));
  ASSERT_TRUE(Press(ControlName::REMOVE_ITEM));
  ASSERT_EQ(held(), before);
  ASSERT_TRUE(Press(ControlName::CLOSE_INVENTORY));

  const std::int32_t step = DataManager::state().step;
  ASSERT_TRUE(Press(ControlName::FORWARD));
  ASSERT_TRUE(WaitFor([&] { return DataManager::state().step != step || Reachable(ControlName::VARIANTS[0]); }, 60));
  EXPECT_EQ(held(), before) << "the item thrown away came back with the next turn";
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST(ItemWindows, HaveASlotForEveryItemTheShippedStoryStocksOrLetsACharacterHold) {
  Result<Content> content = Content::Load(std::string(MORVANE_CONTENT_DIR) + "/story");
  ASSERT_TRUE(content) << content.Error();
  EXPECT_LE(static_cast<std::size_t>(content.Value().balance.shopSize), ControlName::SHOP_SLOTS.size());
  EXPECT_LE(static_cast<std::size_t>(content.Value().balance.inventoryCap), ControlName::INVENTORY_SLOTS.size());
}

}  // namespace
