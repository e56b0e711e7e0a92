// The menu's rating page, its one-time pages and the settings window: what a rating sends and opens,
// when each page shows, the switches' preferences, the reset behind its confirmation, the text speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/EventsTrackingManager.h"
#include "meta/InfoPagesController.h"
#include "meta/MetaLinks.h"
#include "meta/RatePageController.h"
#include "meta/SettingsWindowController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Texture.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/StorePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "presentation/TextSpeed.h"
#include "presentation/TypingSkip.h"
#include "save/DialogManager.h"
#include "save/SaveManager.h"
#include "startup/LocalizationText.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"
#include "turn/FinalPageController.h"

namespace {

// Gives the tests fake services, a record of analytics events with their parameters, and builders
// for the rating page and the confirmation dialog. The derived fixtures add a menu visit and the
// settings window on top of it.
class InfoPagesTest : public EngineFixture {
 protected:
  ScopedServices services;
  std::vector<AnalyticsEvent> events;
  // Comes after the vector it fills and so is destroyed before it.
  Subscription sent{EventsTrackingManager::EventSent(), [this](const AnalyticsEvent& e) { events.push_back(e); }};
  int menuLoads = 0;

  InfoPagesTest() {
    // Stands in for the menu scene: loading scene 1 builds nothing and just counts, which is how
    // the tests see that a reset went back to the menu.
    SceneManager::RegisterScene(1, "Menu", [this] { ++menuLoads; });
    // The store's address is put together from this host and the fixed path of the app's page, as
    // the expected addresses below show.
    services.settings().Set(StorePage::HOST_SETTING, "https://store.test/");
  }

  // Names alone, in the order sent, for comparisons where the parameters don't matter.
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
  }

  // The rating page of the menu: five stars, and a state machine whose "Disable" the test watches.
  struct RatePage {
    GameObject* page = nullptr;
    RatePageController* rate = nullptr;
    Animator* animator = nullptr;
  };
  RatePage BuildRatePage(GameObject* parent) {
    RatePage built;
    built.page = GameObject::Create("RatePage", parent);
    built.animator = built.page->AddComponent<Animator>();
    built.animator->AddState(AnimatorState::SHOWN, 0, true);
    // Closing has a length of 0.3 s, so a test that looks shortly after the closing delay still
    // finds the animator in this state.
    built.animator->AddState(AnimatorState::DISABLE, 0.3f);
    built.rate = built.page->AddComponent<RatePageController>();
    built.rate->ratePage = built.page;
    // Two separate sprite objects: the tests compare pointers to tell a filled star from an empty
    // one, so they must not share one.
    built.rate->filled = std::make_shared<Sprite>();
    built.rate->empty = std::make_shared<Sprite>();
    // Builds as many stars as the highest rating, since the tests index all of them.
    for (int i = 0; i < RatePageController::MAX_STARS; ++i) {
      built.rate->stars.emplace_back(GameObject::Create("Star", built.page)->AddComponent<Image>());
    }
    return built;
  }

  // Builds the confirmation dialog that the reset asks through, with both texts and both buttons
  // wired. DialogManager::Ins() must find it before PressDialog can be used.
  void BuildDialog() {
    GameObject* root = GameObject::Create("Dialog");
    auto* dialog = root->AddComponent<DialogManager>();
    dialog->_title = GameObject::Create("Title", root)->AddComponent<Text>();
    dialog->_body = GameObject::Create("Body", root)->AddComponent<Text>();
    // Goes over pointers to the two button fields, so that each one is assigned in place.
    for (Ref<Button>* button : {&dialog->_buttonA, &dialog->_buttonB}) {
      GameObject* object = GameObject::Create("Button", root);
      object->AddComponent<Text>();
      *button = object->AddComponent<Button>();
    }
  }
  // Button A confirms and button B declines. The click is raised directly, so the check that the
  // dialog is open matters: without it a press would work on a hidden dialog too. A failed
  // assertion leaves this helper but not the calling test.
  void PressDialog(bool yes) {
    DialogManager* dialog = DialogManager::Ins();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->gameObject()->activeSelf()) << "the reset asks first";
    (yes ? dialog->_buttonA : dialog->_buttonB)->onClick.Raise();
  }
};

TEST_F(InfoPagesTest, RatingFillsTheStarsSendsItsEventsClosesThePageAndOpensTheStoreOnlyForFive) {
  struct Case {
    int stars;
    bool opensStore;
  };
  // Three and one lie on the lower side and five is the single rating that opens the store; having
  // it in the middle shows that the following low rating does not open it again.
  for (const Case c : {Case{3, false}, Case{5, true}, Case{1, false}}) {
    SCOPED_TRACE(c.stars);
    events.clear();
    services.app().openedUrls.clear();
    // Wiping the preferences makes sure the stored 1 checked below was written by this rating and
    // not by the case before.
    services.prefs().DeleteAll();
    RatePage built = BuildRatePage(nullptr);
    Frames(1);

    built.rate->Rate(c.stars);
    // The preference is stored straight away, before the closing delay has run.
    EXPECT_EQ(services.prefs().GetInt(RatePageController::rateKey), 1);
    for (int i = 0; i < RatePageController::MAX_STARS; ++i) {
      // Stars count from 0, so a rating of 3 fills stars 0, 1 and 2 and leaves 3 and 4 empty.
      EXPECT_EQ(built.rate->stars[i]->sprite, i < c.stars ? built.rate->filled : built.rate->empty) << i;
    }
    EXPECT_TRUE(events.empty()) << "the events wait for the stars to be seen";

    RunFor(RatePageController::CLOSE_DELAY + 0.1);
    // Two events are sent, the one with the number of stars in its name first. That one also
    // carries the stars as a number, while the general one has no parameter.
    ASSERT_EQ(EventNames(), (std::vector<std::string>{"App_Rate_Rated_" + std::to_string(c.stars), "App_Rate_Rated"}));
    ASSERT_TRUE(events[0].param.has_value());
    EXPECT_EQ(std::get<double>(*events[0].param), c.stars);
    EXPECT_FALSE(events[1].param.has_value());
    // The page is closed through its state machine, not by switching the object off.
    EXPECT_TRUE(built.animator->IsInState(AnimatorState::DISABLE));
    const std::vector<std::string> store{"https://store.test/store/apps/details?id=com.Kelvragames.Morvane"};
    EXPECT_EQ(services.app().openedUrls, c.opensStore ? store : std::vector<std::string>{});
  }
}

TEST_F(InfoPagesTest, ASecondTapWhileThePageClosesIsNotASecondRating) {
  RatePage built = BuildRatePage(nullptr);
  Frames(1);
  built.rate->Rate(5);
  built.rate->Rate(5);
  // A different rating during the closing must not replace the first one either: the events and
  // the store visit belong to the 5.
  built.rate->Rate(2);
  RunFor(1);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"App_Rate_Rated_5", "App_Rate_Rated"}));
  EXPECT_EQ(services.app().openedUrls.size(), 1u);
  // Both neighbours of the valid range; neither may add an event to the two already sent.
  built.rate->Rate(0);
  built.rate->Rate(6);
  RunFor(1);
  EXPECT_EQ(events.size(), 2u) << "ratings outside 1 to 5 are refused";
}

// Plays menu visits one after another. What must last between them lives in static state and
// preferences, since the menu's objects are destroyed and built again for each visit.
class InfoPagesShownTest : public InfoPagesTest {
 protected:
  // Both pointers are set by VisitMenu() and are valid until LeaveMenu() is called.
  GameObject* ratePage = nullptr;
  GameObject* endlessPage = nullptr;

  // A menu visit: the pages' controller starts with both pages hidden.
  InfoPagesController* VisitMenu() {
    GameObject* menu = GameObject::Create("Menu");
    // The controller decides what to show when it starts, so the menu stays inactive until both of
    // its pages are assigned.
    menu->SetActive(false);
    ratePage = GameObject::Create("RatePage", menu);
    endlessPage = GameObject::Create("EndlessPage", menu);
    ratePage->SetActive(false);
    endlessPage->SetActive(false);
    auto* pages = menu->AddComponent<InfoPagesController>();
    pages->ratePage = ratePage;
    pages->endlessPage = endlessPage;
    menu->SetActive(true);
    Frames(1);
    return pages;
  }
  // Removes the whole menu through the page's parent. Destroying is deferred, and the frame
  // carries it out before the next visit builds a new menu.
  void LeaveMenu() {
    GameObject::Destroy(ratePage->parent());
    Frames(1);
  }
  // Creates a save only when there is none, so a test's earlier save data is kept.
  void FinishGame(const char* status) {
    DataManager::state().status = status;
    if (!SaveManager::data()) SaveManager::data() = SaveData{};
    SaveManager::data()->finishedGame = true;
  }
};

TEST_F(InfoPagesShownTest, AReleaseOffersTheRatingOnceUntilThePlayerRates) {
  // Has to come first: it connects the end page's offerRating callback to the rating page, and the
  // test calls that callback below.
  LinkMeta();
  FinishGame("free");
  VisitMenu();
  EXPECT_FALSE(ratePage->activeSelf()) << "nothing offered yet";
  LeaveMenu();

  // The end page's new life after a release offers the rating on the next menu visit, once.
  FinalPageController::offerRating()();
  // Showing the page uses up the offer, so the visit after this one finds nothing to show.
  VisitMenu();
  EXPECT_TRUE(ratePage->activeSelf());
  LeaveMenu();
  VisitMenu();
  EXPECT_FALSE(ratePage->activeSelf()) << "one offer, one showing";
  LeaveMenu();

  // Once rated, later releases offer nothing.
  services.prefs().SetInt(RatePageController::rateKey, 1);
  // The offer is made exactly as before; the stored rating is the one difference, and it keeps the
  // page hidden.
  FinalPageController::offerRating()();
  VisitMenu();
  EXPECT_FALSE(ratePage->activeSelf());
}

TEST_F(InfoPagesShownTest, TheFirstFinishedGameShowsTheEndlessPageOnce) {
  VisitMenu();
  EXPECT_FALSE(endlessPage->activeSelf()) << "no game finished yet";
  LeaveMenu();

  // A death finishes a game as well as a release does, so the endless page does not depend on how
  // the game ended.
  FinishGame("dead");
  // Sets the offer directly instead of going through the end page, so this test needs no
  // LinkMeta().
  RatePageController::showRate() = true;
  InfoPagesController* pages = VisitMenu();
  EXPECT_TRUE(endlessPage->activeSelf());
  EXPECT_TRUE(ratePage->activeSelf()) << "both pages can open together";
  // This mark outlives the menu and keeps the page hidden on the last visit below, although a
  // finished game is still in the save.
  EXPECT_EQ(services.prefs().GetInt(InfoPagesController::endlessInfoKey), 1);
  endlessPage->SetActive(false);
  // Closing must not run the decision to show pages again, or the page just hidden would come
  // back.
  pages->ClosePage();
  EXPECT_FALSE(endlessPage->activeSelf()) << "closing a page does not bring it back";
  LeaveMenu();

  VisitMenu();
  EXPECT_FALSE(endlessPage->activeSelf());
}

// Builds the settings window with its switches, its text speed name and a debug line, so that
// tests can press them and read the preferences behind.
class SettingsWindowTest : public InfoPagesTest {
 protected:
  SettingsWindowController* settings = nullptr;
  GameObject* window = nullptr;
  GameObject* debugOnly = nullptr;

  // The window reads preferences and build flags as it becomes active, so tests set those before
  // calling this. The pointers are replaced on a second call; the old window has to be destroyed
  // by the test.
  void Open() {
    window = GameObject::Create("SettingsPanel");
    window->SetActive(false);
    settings = window->AddComponent<SettingsWindowController>();
    settings->soundToggle = GameObject::Create("SoundSwitch", window)->AddComponent<Toggle>();
    settings->musicToggle = GameObject::Create("MusicSwitch", window)->AddComponent<Toggle>();
    settings->skipTypingToggle = GameObject::Create("SkipTypingSwitch", window)->AddComponent<Toggle>();
    settings->textSpeedName = GameObject::Create("Name", window)->AddComponent<LocalizationText>();
    debugOnly = GameObject::Create("DebugLine", window);
    settings->moveTo = debugOnly;
    window->SetActive(true);
    Frames(1);
  }
};

TEST_F(SettingsWindowTest, SwitchesShowAndStoreTheirPreferencesMissingMeaningOn) {
  // Music is the one preference stored. The other two are missing and must show as on, not as 0.
  services.prefs().SetInt("music", 0);
  Open();
  EXPECT_TRUE(settings->soundToggle->isOn()) << "no sound preference: on";
  EXPECT_FALSE(settings->musicToggle->isOn());
  EXPECT_TRUE(settings->skipTypingToggle->isOn());
  EXPECT_FALSE(services.prefs().HasKey("sound")) << "showing a switch stores nothing";

  // Each click flips its switch from what it showed: sound goes to 0, music to 1, skipping to 0.
  // The default of -1 below tells a stored 0 from a preference that was never written.
  settings->soundToggle->Click();
  settings->musicToggle->Click();
  settings->skipTypingToggle->Click();
  EXPECT_EQ(services.prefs().GetInt("sound", -1), 0);
  EXPECT_EQ(services.prefs().GetInt("music", -1), 1);
  EXPECT_EQ(services.prefs().GetInt(TypingSkip::PREF_KEY, -1), 0);

  // With the switch off a tap or a key no longer skips the typing; the game itself still can.
  const long long before = TypingSkip::requests();
  // A refused request returns false and must leave the count alone, since the count is what tells
  // that a skip was asked for.
  EXPECT_FALSE(TypingSkip::RequestByPlayer());
  EXPECT_EQ(TypingSkip::requests(), before);
  // The switch takes effect on the very next request, without reopening the window.
  settings->skipTypingToggle->Click();
  EXPECT_TRUE(TypingSkip::RequestByPlayer());
  EXPECT_EQ(TypingSkip::requests(), before + 1);
}

TEST_F(SettingsWindowTest, TheDebugLineShowsInDebugBuildsOnly) {
  for (const bool debug : {true, false}) {
    // Set before the window opens, because it decides on the debug line while starting.
    services.app().debugBuild = debug;
    Open();
    EXPECT_EQ(debugOnly->activeSelf(), debug);
    GameObject::Destroy(window);
    Frames(1);
  }
}

TEST_F(SettingsWindowTest, TheConfirmedResetClearsEverythingInDebugOrDevelopmentAndOtherwiseEndsTheCharacter) {
  struct Case {
    bool debug;
    bool development;
    bool clearsAll;
  };
  // Either flag is enough for the full clearing. With neither, the preferences stay and just the
  // character's life ends.
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "debug " << c.debug << " development " << c.development);
    menuLoads = 0;
    services.app().debugBuild = c.debug;
    services.app().developmentEnvironment = c.development;
    // Serves as a marker: it is gone after a full clearing and still there after the ordinary
    // reset.
    services.prefs().SetInt(RatePageController::rateKey, 1);
    DataManager::state().status = "alive";
    // One dialog serves all cases, so it is built again only if none is left.
    if (!DialogManager::Ins()) BuildDialog();
    Open();

    settings->ResetAll();
    // Declining comes first in each case, so the confirmed reset also shows that the window can
    // ask again afterwards.
    PressDialog(false);
    Frames(2);
    EXPECT_EQ(menuLoads, 0) << "declined: nothing happens";
    EXPECT_EQ(DataManager::state().status, "alive");

    settings->ResetAll();
    PressDialog(true);
    Frames(2);
    // Both kinds of reset lead back to the menu, and load it once.
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(services.prefs().HasKey(RatePageController::rateKey), !c.clearsAll);
    if (!c.clearsAll) {
      EXPECT_EQ(DataManager::state().status, "dead");
    }
  }
}

TEST_F(SettingsWindowTest, TheRateButtonOpensTheStorePage) {
  Open();
  // Opens the same address as a five-star rating does, but at once and without any rating being
  // stored or asked for.
  settings->RateApp();
  EXPECT_EQ(services.app().openedUrls,
            std::vector<std::string>{"https://store.test/store/apps/details?id=com.Kelvragames.Morvane"});
}

TEST_F(SettingsWindowTest, TheTextSpeedGoesRoundItsStepsAndStandsForEveryWindowsOwnSpeed) {
  Open();
  // The argument is the speed a window would use by itself, and with no preference it comes back
  // unchanged.
  EXPECT_EQ(TextSpeed::Of(60), 60) << "unset: the window's own speed";
  EXPECT_EQ(TextSpeed::Of(45), 45);
  EXPECT_EQ(settings->textSpeedName->key, "text_speed_normal");

  struct Press {
    const char* shown;
    float speed;
  };
  // Starts from normal and goes fast, instant, slow and back to normal, so four presses make a
  // full round. A speed of 0 stands for instant text, not for text that stands still.
  for (const Press p : {Press{"text_speed_fast", 120}, Press{"text_speed_instant", 0}, Press{"text_speed_slow", 30},
                        Press{"text_speed_normal", 60}}) {
    settings->NextTextSpeed();
    EXPECT_EQ(settings->textSpeedName->key, p.shown);
    EXPECT_EQ(TextSpeed::Of(60), p.speed) << p.shown;
  }

  // A damaged preference reads within the game's range and names the nearest step.
  struct Stored {
    int value;
    float speed;
    const char* step;
  };
  // -5 is raised to 0 and names the instant step, and 100000 is cut to the maximum and names the
  // fast one. 5 is in range and kept, yet it names slow although 0 is numerically closer: a small
  // positive speed still types, so it does not count as instant.
  for (const Stored s : {Stored{-5, 0, "text_speed_instant"}, Stored{5, 5, "text_speed_slow"},
                         Stored{100000, TextSpeed::MAX_SYMBOLS_PER_SECOND, "text_speed_fast"}}) {
    // Written straight into the preferences, since the button can't produce such values.
    services.prefs().SetInt(TextSpeed::PREF_KEY, s.value);
    EXPECT_EQ(TextSpeed::Of(60), s.speed) << s.value;
    // The step's key is a C string, so its text is compared and not its address.
    EXPECT_STREQ(TextSpeed::STEPS[TextSpeed::CurrentStep()].key, s.step) << s.value;
  }
}

}  // namespace
