// The menu as it is built: the arrows page the four tabs, the start button follows what is open (the
// endless tab only after a finished game in a release build), the new convict's card offers another,
// and back from an endless game the endless tab shows its record.
#include <gtest/gtest.h>

#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "save/SaveManager.h"
#include "scenes/ControlNames.h"
#include "scenes/MenuScene.h"
#include "story/state/DataManager.h"
#include "tests/support/Contrast.h"
#include "tests/support/EngineFixture.h"

namespace {

// Shared ground for the menu tests. The constructor sets the language, build kind and strings,
// Open then writes a save and builds the scene from it, and the helpers look controls up by name
// or tap them where they are visible.
class MenuSceneTest : public EngineFixture {
 protected:
  ScopedServices services;

  MenuSceneTest() {
    // The event system and the save are reached through static calls, so they outlive a test; both
    // are cleared here and again in the destructor to keep one test's state out of the next.
    EventSystem::Reset();
    SaveManager::data().reset();
    services.app().language = SystemLanguage::English;
    services.app().debugBuild = false;
    services.resources().AddText("Localizations/en", R"({"endless_record": "Record: {0}", "term_yy": "{0} yr.",
      "term_mm": "{0} mo.", "start": "Start serving"})");
  }
  ~MenuSceneTest() override {
    EventSystem::Reset();
    SaveManager::data().reset();
  }

  // The save has to be in place before BuildMenuScene runs, because the tests expect the built
  // menu to reflect it. The record of 27 is in months: 27 = 2 * 12 + 3, which the record test
  // reads back as "2 yr. 3 mo.".
  void Open(bool finishedGame) {
    SaveData save;
    save.finishedGame = finishedGame;
    save.endlessRecord = 27;
    SaveManager::data() = save;
    BuildMenuScene();
    Frames(2);
    // The first finished game opens with the endless mode's introduction over the tabs.
    if (const auto close = EventSystem::FindVisibleControl(ControlName::CLOSE_ENDLESS_PAGE)) {
      EventSystem::Tap(close->rect.center());
      RunFor(1.0);
    }
  }
  // Gives null when the canvas or the named descendant is missing, so callers assert on the result
  // before dereferencing it. Inactive objects must be found too, as the tests go on to read
  // activeSelf as false.
  template <class T = GameObject>
  static T* Object(std::string_view name) {
    GameObject* canvas = GameObject::Find("MenuCanvas");
    return canvas ? canvas->FindDescendant<T>(name) : nullptr;
  }
  // A missing button also counts as not pressable, so a false result alone does not prove that the
  // button exists.
  static bool Pressable(std::string_view name) {
    auto* button = Object<Button>(name);
    return button && button->interactable && button->gameObject()->activeInHierarchy();
  }
  bool PressRight() {
    const auto right = EventSystem::FindVisibleControl(ControlName::TAB_RIGHT);
    if (!right) return false;
    EventSystem::Tap(right->rect.center());
    RunFor(1.0);
    return true;
  }
};

class MenuTabsTest : public MenuSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuTabsTest, ArrowsPageTheTabsAndStartFollowsWhatIsOpen) {
  const bool finished = GetParam();
  Open(finished);
  EXPECT_FALSE(Pressable(ControlName::TAB_LEFT)) << "nothing left of the first tab";
  EXPECT_TRUE(Pressable(ControlName::TAB_RIGHT));
  EXPECT_TRUE(Pressable(ControlName::START_GAME)) << "the first category is always open";
  // Three presses lead from the first tab to the fourth; ASSERT stops the test at the first press
  // that finds no visible arrow.
  for (int tab = 1; tab <= 3; ++tab) ASSERT_TRUE(PressRight()) << "to tab " << tab;
  EXPECT_TRUE(Pressable(ControlName::TAB_LEFT));
  EXPECT_FALSE(Pressable(ControlName::TAB_RIGHT)) << "the endless tab is the last";
  EXPECT_EQ(Pressable(ControlName::START_GAME), finished) << "the endless tab of a release build";
  ASSERT_NE(Object("Character"), nullptr);
  EXPECT_FALSE(Object("Character")->activeSelf()) << "the new convict's card waits for a start";
  EXPECT_NE(Object<Button>(ControlName::PLAY_GAME), nullptr);
  EXPECT_NE(Object<Button>(ControlName::CHANGE_CHARACTER), nullptr) << "another convict can be asked for";
}

// Bool() yields false and true, which become the name suffixes Never and Before.
INSTANTIATE_TEST_SUITE_P(GameFinished, MenuTabsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Before") : std::string("Never"); });

TEST_F(MenuSceneTest, BackFromAnEndlessGameItsTabShowsTheRecord) {
  const struct {
    const char* category;
    bool shown;
  } cases[] = {{"infinite", true}, {"lite", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    // A fresh Crime is assigned first so that there is an object to carry the category, with
    // nothing left from the previous case.
    DataManager::state().crime = Crime{};
    DataManager::state().crime->category = c.category;
    Open(true);
    ASSERT_NE(Object("Record"), nullptr);
    EXPECT_EQ(Object("Record")->activeSelf(), c.shown);
    EXPECT_EQ(Object("EndlessGlow")->activeSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(Object<Text>("Record")->text, "Record: 2 yr. 3 mo.");
    }
    // The old canvas must go before the next case, since Object finds the canvas by name and could
    // otherwise read the earlier menu.
    engine.DestroyImmediate(GameObject::Find("MenuCanvas"));
    Frames(1);
  }
}

TEST_F(MenuSceneTest, EveryTextOfTheMenuAndItsWindowsReadsAgainstItsBackdrop) {
  Open(true);
  const auto expectReadable = [](const std::string& where) {
    const auto low = contrast::LowContrastTexts();
    EXPECT_TRUE(low.empty()) << where << ": texts below 4.5:1 against their backdrop:" << contrast::Describe(low);
  };
  expectReadable("the tabs");
  for (int tab = 1; tab <= 3; ++tab) {
    ASSERT_TRUE(PressRight());
    // The first tab was checked before the loop, so the labels run from "tab 2" to "tab 4".
    expectReadable("tab " + std::to_string(tab + 1));
  }
  // Nothing closes the first window here, so the settings control must still be visible after the
  // info tap.
  for (const char* open : {ControlName::TAB_INFO, ControlName::SETTINGS}) {
    const auto control = EventSystem::FindVisibleControl(open);
    ASSERT_TRUE(control) << open;
    EventSystem::Tap(control->rect.center());
    RunFor(1.0);
    expectReadable(std::string("after ") + open);
  }
}

}  // namespace
