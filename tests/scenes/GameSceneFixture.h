// The game scene as the player meets it: built by its own builder, driven by tapping the controls a
// player can see (through the event system, so a covered or off-screen control cannot be pressed),
// against a story server that answers as each test scripts it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analytics/EventsTrackingManager.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "save/SaveManager.h"
#include "scenes/ControlNames.h"
#include "scenes/GameScene.h"
#include "startup/BGSwitch.h"
#include "startup/LocalizationManager.h"
#include "tests/story/ScriptedStoryFixture.h"
#include "turn/FinalPageController.h"
#include "turn/LetterController.h"

class GameSceneFixture : public ScriptedStoryFixture {
 protected:
  GameSceneFixture() {
    EventSystem::Reset();
    LetterController::lastEvents().reset();
    SaveManager::data().reset();
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", R"({
      "ev_text": "The guard looks at you.", "ev_next": "Another morning.", "out_text": "You got away.",
      "out_description": "A quiet day.", "v_talk": "Talk", "v_fight": "Fight", "v_bribe": "Bribe",
      "v_knife": "Use a knife",
      "v_long": "Tell the guard the whole long story of how the parcel came to lie under your bunk, and ask him to keep it", "strength": "Strength", "continue": "Continue", "ok": "OK", "close": "Close",
      "birthday_alert": "Happy birthday", "rank_info": "About rank", "debt_info": "About debt",
      "relations_info": "About relations", "rank": "Rank", "character_term": "Term", "term_mm": "{0} mo",
      "term_yy": "{0} y", "status_goof": "Goof", "status_lame": "Lame", "status_man": "Man",
      "status_cool_guy": "Cool guy", "assigned_nickname": "Your nickname", "nick_rat": "Rat",
      "cm_petrov": "Petrov", "free": "Free", "dead": "Dead", "alive": "Alive", "q_broom": "Sweep the yard",
      "q_letter": "Write home", "first": "Ivan", "last": "Sidorov", "character_age": "Age",
      "spent_in_prison": "Served", "during_imprisonment": "in prison was", "phrase_good": "Quiet.",
      "max_rank": "Best rank", "score": "Score {0}", "money": "Money", "karma": "Karma",
      "endless_term": "Served", "endless_record": "Record: {0}", "new_record": "New record",
      "endless_final_title": "Sentence over", "endless_page_title": "Endless sentence unlocked",
      "history_event": "Event {0}", "history_chosen": "You chose: {0}", "read_money_change": "{0} money",
      "read_term_left": "Left: {0}", "read_term_served": "Served: {0}"
    })");
    services.resources().AddText("RU/GameDescriptions", R"(["rank_info", "debt_info", "relations_info"])");
    for (const char* group : {"helpInform", "noConflicts", "nojobrefuse", "nogambling", "jobrefuse", "illegal",
                              "gambling", "stealFail", "HadConflicts"}) {
      services.resources().AddText(std::string("RU/") + group, R"(["phrase_good"])");
    }
  }
  ~GameSceneFixture() override {
    EventSystem::Reset();
    LetterController::lastEvents().reset();
    SaveManager::data().reset();
  }

  // ---- the story the scripted server tells ----
  static State Serving() {
    State state = ScriptedStoryFixture::Serving();
    state.age = 25;
    state.firstNameCode = "first";
    state.lastNameCode = "last";
    return state;
  }
  // The state after an answer that ends the story line (no event chained).
  static State After(State state) {
    state.nextEvents = std::vector<std::int64_t>{};
    return state;
  }

  // ---- the scene ----
  void Open(State state = Serving()) {
    DataManager::state() = std::move(state);
    BuildGameScene();
  }
  // Any object of the scene by its whole name, switched on or not; with a type, that object's component.
  template <class T = GameObject>
  static T* Object(std::string_view name) {
    GameObject* root = GameObject::Find("GameCanvas");
    return root ? root->FindDescendant<T>(name) : nullptr;
  }
  // The same below the object named `under`.
  template <class T = GameObject>
  static T* ObjectUnder(std::string_view under, std::string_view name) {
    GameObject* holder = Object(under);
    return holder ? holder->FindDescendant<T>(name) : nullptr;
  }
  static std::string TextOf(std::string_view objectName, std::string_view under = {}) {
    auto* text = under.empty() ? Object<::Text>(objectName) : ObjectUnder<::Text>(under, objectName);
    return text ? text->text : "<no text " + std::string(objectName) + ">";
  }
  static bool Shown(std::string_view name) {
    GameObject* object = Object(name);
    return object && object->activeInHierarchy();
  }

  // The names of the controls a player could press now, in reading order.
  static std::vector<std::string> Controls() {
    std::vector<std::string> names;
    for (const auto& control : EventSystem::VisibleControls()) names.push_back(control.control->gameObject()->name);
    return names;
  }
  static bool Reachable(std::string_view name) { return EventSystem::FindVisibleControl(name).has_value(); }
  // Taps the middle of the control when it is within reach.
  static bool TapIfReachable(std::string_view name) {
    const auto control = EventSystem::FindVisibleControl(name);
    if (control) EventSystem::Tap(control->rect.center());
    return control.has_value();
  }
  bool WaitFor(const std::function<bool()>& done, double seconds = 15) { return engine.RunUntil(done, seconds); }
  bool WaitForControl(std::string_view name, double seconds = 15) {
    return WaitFor([&] { return Reachable(name); }, seconds);
  }
  // Taps the middle of the control, as a player would.
  ::testing::AssertionResult Press(std::string_view name, double seconds = 15) {
    if (!WaitForControl(name, seconds)) {
      std::string seen;
      for (const auto& control : Controls()) seen += " " + control;
      return ::testing::AssertionFailure() << name << " never came within reach; reachable:" << seen;
    }
    if (TapIfReachable(name)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " went away";
  }
  bool PanelBack() { return WaitForControl(ControlName::FORWARD); }

 private:
};
