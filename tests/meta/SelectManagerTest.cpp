// The selection screen: which tabs are open, what a change of tab does to the light, the start button
// and the locked panel, and the start of a new game on the game server.
#include <gtest/gtest.h>

#include "meta/AchievementsManager.h"
#include "meta/EndlessModeUISetup.h"
#include "meta/SelectManager.h"
#include "meta/SliderController.h"
#include "ostrel/FunctionsInvoker.h"
#include "platform/anim/Animator.h"
#include "platform/http/FakeHttp.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryResources.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "save/SaveManager.h"
#include "startup/LocalizationText.h"
#include "story/client/Requests.h"
#include "story/records/Json.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"
#include "turn/Profile.h"

namespace {

class SelectManagerTest : public EngineFixture {
 protected:
  ScopedServices services;
  SelectManager* select = nullptr;
  SliderController* slider = nullptr;
  Button* start = nullptr;
  Animator* lockedInfo = nullptr;
  GameObject* light = nullptr;
  Text* condition = nullptr;
  Profile* profile = nullptr;
  std::vector<std::string> infoStates;

  // Assembles the screen while its root is inactive, so that SelectManager finds all its fields
  // set when it wakes. It is not part of the constructor because the tests that use the game
  // server prepare the addresses and Requests first, and others need no screen at all.
  void Build() {
    GameObject* root = GameObject::Create("Menu");
    root->SetActive(false);
    slider = GameObject::Create("Tabs", root)->AddComponent<SliderController>();
    start = GameObject::Create("StartGame", root)->AddComponent<Button>();
    lockedInfo = GameObject::Create("LockedInfo", root)->AddComponent<Animator>();
    for (const char* state : {SelectManager::HIDE_INFO, SelectManager::SHOW_INFO}) {
      lockedInfo->AddState(state, 0.2f);
      lockedInfo->OnStateEnter(state, [this, state] { infoStates.push_back(state); });
    }
    light = GameObject::Create("Light", root);
    condition = GameObject::Create("Condition", root)->AddComponent<Text>();
    GameObject* card = GameObject::Create("Character", root);
    // The card's parent starts hidden, and the tests take its becoming active as the sign that the
    // new game's character is shown.
    card->SetActive(false);
    profile = GameObject::Create("Card", card)->AddComponent<Profile>();
    select = root->AddComponent<SelectManager>();
    select->slider = slider;
    select->button = start;
    select->blockedInfoAnim = lockedInfo;
    select->Light = light;
    select->conditionText = condition;
    select->spotLight = GameObject::Create("Lamp", root)->AddComponent<Image>();
    select->profile = profile;
    // Tests wait 0.4 seconds for the light, just longer than this delay; a longer delay here needs
    // longer waits there.
    select->LightsDelay = 0.35f;
    root->SetActive(true);
    Frames(2);
    // Drops the states entered while the screen was starting, so the tests see just the changes
    // they cause.
    infoStates.clear();
  }

  // Replaces the whole list; achievements not named here are absent from it, which differs from
  // the null list that stands for one not yet loaded.
  void Completed(std::vector<std::pair<std::string, bool>> achievements) {
    auto list = std::make_shared<std::vector<GameAchievement>>();
    for (auto& [id, done] : achievements) list->push_back({id, done});
    AchievementsManager::allAchievements(list);
  }
};

TEST_F(SelectManagerTest, TabsOpenWithYearsOrTheTermAchievements) {
  AchievementsManager::LoadTables();
  ASSERT_GE(AchievementsManager::termAchievements().size(), 2u);
  const std::string first = AchievementsManager::termAchievements()[0];
  const std::string second = AchievementsManager::termAchievements()[1];
  struct Case {
    const char* name;
    int years;
    bool listLoaded;
    bool firstDone, secondDone;
    bool finished;
    std::array<bool, 4> available;
  };
  // The flags follow the tab numbers. Tab 0 is open in each case, and tab 1 opens at 15 years. Tab
  // 2 opens at 30 years, or at 29 when the second achievement is completed. Tab 3 depends on the
  // finished game and not on years, as the case with 0 years shows.
  const std::vector<Case> cases = {
      {"14 years, no list", 14, false, false, false, false, {true, false, false, false}},
      {"14 years, first not done", 14, true, false, false, false, {true, false, false, false}},
      {"15 years", 15, false, false, false, false, {true, true, false, false}},
      {"29 years and the second achievement", 29, true, false, true, false, {true, true, true, false}},
      {"30 years", 30, false, false, false, false, {true, true, true, false}},
      {"a finished game opens the endless mode", 0, false, false, false, true, {true, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AchievementsManager::years() = c.years;
    if (c.listLoaded) {
      Completed({{first, c.firstDone}, {second, c.secondDone}});
    } else {
      // Cleared explicitly, because the list is static and would otherwise carry over from the
      // case before.
      AchievementsManager::allAchievements(nullptr);
    }
    SaveManager::data() = SaveData{};
    SaveManager::data()->finishedGame = c.finished;
    services.app().debugBuild = false;
    // No scene is needed: the method is called directly on a bare object, and the case is
    // described by the statics set above.
    SelectManager probe;
    probe.ComputeAvailability();
    EXPECT_EQ(probe.available, c.available);
  }
}

// Follows a walk over the tabs 0, 1, 2, 1, 0, where only tab 0 is open. The light and the panel
// react when the walk crosses between open and locked, which happens twice, while the condition
// text also changes between two locked tabs.
TEST_F(SelectManagerTest, PagingIntoALockedTabDimsTheLightOnlyWhenAvailabilityChanges) {
  Build();
  ASSERT_TRUE(start->interactable);
  light->SetActive(true);

  slider->MoveToTab(1);  // locked
  EXPECT_FALSE(start->interactable);
  EXPECT_EQ(infoStates, (std::vector<std::string>{SelectManager::SHOW_INFO}));
  EXPECT_FALSE(condition->text.empty());
  EXPECT_TRUE(light->activeSelf()) << "the light follows after the delay";
  RunFor(0.4);
  EXPECT_FALSE(light->activeSelf());

  const std::string before = condition->text;
  slider->MoveToTab(2);  // locked too: only the condition text changes
  RunFor(0.4);
  EXPECT_NE(condition->text, before);
  EXPECT_EQ(infoStates, (std::vector<std::string>{SelectManager::SHOW_INFO}));

  // Still locked, so this step adds no panel state; the single HIDE_INFO expected below comes from
  // the move to tab 0.
  slider->MoveToTab(1);
  slider->MoveToTab(0);  // open again: the light comes back
  EXPECT_TRUE(start->interactable);
  RunFor(0.4);
  EXPECT_TRUE(light->activeSelf());
  EXPECT_EQ(infoStates, (std::vector<std::string>{SelectManager::SHOW_INFO, SelectManager::HIDE_INFO}));
}

TEST_F(SelectManagerTest, StartingResetsThePlayerInTheTabsModeAndShowsTheCard) {
  // The address has to be in the settings before LoadAddresses reads it, and Requests has to exist
  // before SetMode sends anything.
  services.settings().Set("server.api_url", "http://api.test");
  Requests::LoadAddresses();
  GameObject::Create("Requests")->AddComponent<Requests>();
  Build();
  State fresh;
  fresh.status = "alive";
  fresh.firstNameCode = "name_first_anton";
  // The slider still stands on its first tab, for which the reset is sent with the category
  // "lite"; the answer must be registered under exactly this address.
  services.http().Respond(HttpMethod::Post, "http://api.test/players/resetstate?crimeCategory=lite",
                          FakeHttp::Answer(200, WriteJson(StateData{fresh})));
  select->SetMode();
  Frames(3);
  EXPECT_TRUE(profile->gameObject()->parent()->activeSelf());
  EXPECT_EQ(DataManager::state().firstNameCode, "name_first_anton");
}

TEST_F(SelectManagerTest, StartSendsOneResetAtATimeWhileTheServerFails) {
  services.settings().Set("server.api_url", "http://api.test");
  Requests::LoadAddresses();
  GameObject::Create("Requests")->AddComponent<Requests>();
  Build();
  const std::string url = "http://api.test/players/resetstate?crimeCategory=lite";
  State fresh;
  fresh.status = "alive";
  // Two answers for one address are used in turn: the first request gets the 503, its repetition
  // the 200.
  services.http().Respond(HttpMethod::Post, url, FakeHttp::Answer(503, "busy"));
  services.http().Respond(HttpMethod::Post, url, FakeHttp::Answer(200, WriteJson(StateData{fresh})));
  ASSERT_TRUE(start->interactable);
  select->SetMode();
  Frames(2);
  EXPECT_FALSE(start->interactable) << "unpressable while the reset is on its way or repeated";
  select->SetMode();  // taps while it is being repeated
  select->SetMode();
  // Long enough for the repetition to be sent and answered. SetMode was called three times, so a
  // count of two shows that the extra taps sent nothing.
  RunFor(2);
  EXPECT_EQ(services.http().Sent().size(), 2u) << "the one reset and its repetition, nothing more";
  EXPECT_TRUE(start->interactable) << "pressable again once answered";
  EXPECT_TRUE(profile->gameObject()->parent()->activeSelf());
}

// Runs the decoration once without a record and once with 27 months, which must read "2 yr 3 mo"
// because 27 = 2 * 12 + 3. The decoration event fires once in both rounds, so it does not depend
// on the record.
TEST_F(SelectManagerTest, EndlessDecorationShowsTheRecordOnlyAboveZero) {
  services.resources().AddText("Localizations/en",
                               R"({"endless_record": "Record: {0}", "term_yy": "{0} yr", "term_mm": "{0} mo"})");
  for (int record : {0, 27}) {
    SCOPED_TRACE(record);
    log->Clear();
    DataManager::state().crime = Crime{};
    DataManager::state().crime->category = "infinite";
    SaveManager::data() = SaveData{};
    SaveManager::data()->endlessRecord = record;
    GameObject* root = GameObject::Create("Endless");
    root->SetActive(false);
    GameObject* recordObject = GameObject::Create("Record", root);
    recordObject->AddComponent<Text>();
    auto* recordText = recordObject->AddComponent<LocalizationText>();
    recordText->key = "endless_record";
    // Hidden at first, so that it can become active only through the setup; at a record of 0 it
    // has to stay hidden.
    recordObject->SetActive(false);
    auto* setup = root->AddComponent<EndlessModeUISetup>();
    setup->recordText = recordText;
    int decorated = 0;
    setup->onEndlessMode.Add([&] { ++decorated; });
    root->SetActive(true);
    Frames(2);
    EXPECT_EQ(decorated, 1);
    EXPECT_EQ(recordObject->activeSelf(), record > 0);
    if (record > 0) {
      EXPECT_EQ(recordObject->GetComponent<Text>()->text, "Record: 2 yr 3 mo");
    }
    // The text has a {0} to fill, so the figure must be set before the object is shown; the empty
    // error log is the evidence for that order.
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << "the record was never shown without its figure";
    Object::Destroy(root);
    // Destroy takes effect with the frame, so one is run before the next round builds its own
    // scene.
    Frames(1);
  }
}

}  // namespace
