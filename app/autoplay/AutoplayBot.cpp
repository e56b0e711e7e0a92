#include "app/autoplay/AutoplayBot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "app/autoplay/ControlChoice.h"
#include "meta/SelectManager.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "presentation/TypingSkip.h"
#include "scenes/ControlNames.h"
#include "story/state/DataManager.h"

void AutoplayBot::Awake() {
  random_.seed(seed);
  errands_ = Errands(seed + 1);
  wallStart_ = std::chrono::steady_clock::now();
  GameObject::DontDestroyOnLoad(gameObject());
}

void AutoplayBot::Update() {
  Observe();
  if (done() || wedged_) return;
  if (Time::time() - lastProgress_ > wedgedAfterSeconds) {
    wedged_ = true;
    std::string last;
    for (std::size_t i = pressed_.size() > 8 ? pressed_.size() - 8 : 0; i < pressed_.size(); ++i)
      last += " " + pressed_[i];
    Log::Error("Autoplay: no progress for " + std::to_string(static_cast<int>(wedgedAfterSeconds)) +
               " simulated seconds; last pressed:" + last);
    Application::Quit();
    return;
  }
  if (Time::time() < nextThink_) return;
  nextThink_ = Time::time() + thinkSeconds;
  Press();
}

void AutoplayBot::Observe() {
  const State& answered = DataManager::newState();
  // Every answered variant replaces the state after the answer, and its step moves on (or starts
  // again in a new game): one change, one turn.
  if (answered.step != lastStep_) {
    if (lastStep_ >= 0) {
      ++turns_;
      if (playing_ >= 0) ++tabTurns_[static_cast<std::size_t>(playing_)];
      lastProgress_ = Time::time();
      if (done()) Application::Quit();
    }
    lastStep_ = answered.step;
  }
  // A new game also counts as progress: the menu and the loading take time of their own.
  const std::string status = DataManager::state().status.value_or("");
  if (status != lastStatus_) {
    if ((status == "dead" || status == "free") && !lastStatus_.empty()) {
      const State& s = DataManager::state();
      games_.push_back(
          {s.crime ? s.crime->category.value_or("") : "", status, s.termCounter, s.step, errands_.counts()});
      errands_.NewGame();
    }
    lastStatus_ = status;
    lastProgress_ = Time::time();
  }
}

void AutoplayBot::Press() {
  // One look at the screen serves every question until a tap changes it.
  const EventSystem::OneLook look;
  ReadTexts();
  const auto controls = EventSystem::VisibleControls();
  if (controls.empty()) {
    TypingSkip::Request();
    return;
  }
  if (ChooseCategory()) return;
  if (errands_.Think()) return;
  ControlChoice::Picks choice = ControlChoice::Preferred(controls);
  if (choice.empty()) {
    // Nothing to answer yet: a text is being typed out, so ask to see it whole as a reader would;
    // now and then look around with another control.
    TypingSkip::Request();
    if (std::uniform_int_distribution<int>(0, 9)(random_) >= 3) return;
    choice = ControlChoice::Allowed(controls);
  }
  if (choice.empty()) return;
  Tap(*choice[std::uniform_int_distribution<std::size_t>(0, choice.size() - 1)(random_)]);
}

void AutoplayBot::Tap(const EventSystem::Control& control) {
  pressed_.push_back(control.control->gameObject()->name);
  EventSystem::Tap(control.rect.center());
}

bool AutoplayBot::ChooseCategory() {
  const auto start = EventSystem::FindVisibleControl(ControlName::START_GAME, true);
  if (!start) return false;
  auto* select = start->control->gameObject()->GetComponentInParent<SelectManager>();
  if (!select) return false;
  if (nextTab_ < 0 || nextTab_ >= static_cast<int>(select->available.size()) ||
      !select->available[static_cast<std::size_t>(nextTab_)]) {
    // The open tabs played least so far (in turns: an endless game lasts as long as many sentences),
    // so a newly opened category is played soon; the seed picks among them.
    std::vector<int> open;
    int fewest = std::numeric_limits<int>::max();
    for (std::size_t tab = 0; tab < select->available.size(); ++tab) {
      if (select->available[tab]) fewest = std::min(fewest, tabTurns_[tab]);
    }
    for (std::size_t tab = 0; tab < select->available.size(); ++tab) {
      if (select->available[tab] && tabTurns_[tab] == fewest) open.push_back(static_cast<int>(tab));
    }
    if (open.empty()) return false;
    nextTab_ = open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random_)];
  }
  const char* step = select->currentState < nextTab_   ? ControlName::TAB_RIGHT
                     : select->currentState > nextTab_ ? ControlName::TAB_LEFT
                                                       : ControlName::START_GAME;
  const auto control = EventSystem::FindVisibleControl(step);
  if (!control) return false;  // still gliding, or the tab is locked after all: look around instead
  Tap(*control);
  if (step == ControlName::START_GAME) {
    playing_ = nextTab_;
    nextTab_ = -1;
  }
  return true;
}

void AutoplayBot::ReadTexts() {
  const auto unfilled = [](const Text& text) { return text.text.find('{') != std::string::npos; };
  for (const Text* text : EventSystem::VisibleTexts(unfilled)) {
    if (unfilled_.insert(text->text).second) {
      Log::Error("Autoplay: " + text->gameObject()->name + " shows a text that was not filled in: " + text->text);
    }
  }
}

std::string AutoplayBot::Summary(const std::vector<std::string>& errors) const {
  nlohmann::ordered_json summary;
  summary["turns"] = turns_;
  summary["games"] = nlohmann::ordered_json::array();
  for (const Game& game : games_) {
    summary["games"].push_back({{"category", game.category},
                                {"status", game.status},
                                {"months", game.months},
                                {"steps", game.steps},
                                {"purchases", game.errands.purchases},
                                {"removals", game.errands.removals},
                                {"letters", game.errands.letters},
                                {"prizes", game.errands.prizes},
                                {"packs", game.errands.packs}});
  }
  const State& s = DataManager::state();
  summary["final_state"] = {{"id", s.id.value_or("")},
                            {"status", s.status.value_or("")},
                            {"category", s.crime ? s.crime->category.value_or("") : ""},
                            {"step", s.step},
                            {"term", s.term},
                            {"termCounter", s.termCounter},
                            {"money", s.money},
                            {"karma", s.karma},
                            {"rank", s.rank},
                            {"purchases", errands_.counts().purchases},
                            {"removals", errands_.counts().removals},
                            {"letters", errands_.counts().letters},
                            {"prizes", errands_.counts().prizes},
                            {"packs", errands_.counts().packs}};
  // The store and the videos over the whole run.
  int prizes = errands_.counts().prizes, packs = errands_.counts().packs;
  for (const Game& game : games_) {
    prizes += game.errands.prizes;
    packs += game.errands.packs;
  }
  summary["prizes"] = prizes;
  summary["packs"] = packs;
  summary["errors"] = errors;
  summary["simulated_seconds"] = Time::time();
  summary["wall_seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  return summary.dump();
}
