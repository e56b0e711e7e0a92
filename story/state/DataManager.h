// The holder of the game in play: the current state, the states before and after the last answer,
// the event on screen, the chosen variant and what the last answer brought. Every window reads from
// it; the server client, the turn controller and the save manager write to it. One game per run: the
// fields live in the run (platform/engine/Run.h) and are reached by name, DataManager::state().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Notification.h"
#include "platform/engine/Run.h"
#include "story/records/Records.h"
#include "story/rules/Figures.h"
#include "story/state/CachedState.h"

// The results window as the state holder marks its sub-windows (built by the turn).
class IResultsWindow {
 public:
  virtual ~IResultsWindow() = default;
  virtual void Activate(int index) = 0;
};

class DataManager {
 public:
  // Sub-windows of the results window that the state holder marks.
  static constexpr int NICKNAME_WINDOW = 1;
  static constexpr int END_WINDOW = 3;
  static constexpr int CELLMATE_WINDOW = 4;
  static constexpr int SHOP_WINDOW = 5;

  static Notification<std::int32_t>& EventEnded() { return Part().EventEnded; }
  static Notification<std::int32_t>& KarmaChanged() { return Part().KarmaChanged; }
  static Notification<std::int32_t>& MoneyChanged() { return Part().MoneyChanged; }
  static Notification<std::int32_t, std::int32_t>& RankChanged() { return Part().RankChanged; }  // rank, delta
  static Notification<const Quest&>& QuestDone() { return Part().QuestDone; }
  // Raised by ShowChanges once the quests are announced, before EventEnded: the achievement check of
  // the meta-game listens.
  static Notification<>& ChangesShown() { return Part().ChangesShown; }

  static std::int32_t& playerID() { return Part().playerID; }
  static ::State& state() { return Part().state; }
  static ::State& newState() { return Part().newState; }
  static ::State& oldState() { return Part().oldState; }
  static std::vector<Item>& added() { return Part().added; }
  static std::vector<Item>& removed() { return Part().removed; }
  // Held items the answer gave up to keep the belongings within their cap.
  static std::vector<Item>& givenUp() { return Part().givenUp; }
  static std::vector<Item>& yearlyRewardItems() { return Part().yearlyRewardItems; }
  static StoryVariant& selected() { return Part().selected; }
  static std::optional<StoryAftermath>& aftermath() { return Part().aftermath; }
  static Event& currentEvent() { return Part().currentEvent; }
  static bool& shopUpdated() { return Part().shopUpdated; }
  static bool& newCellmate() { return Part().newCellmate; }
  static bool& oldCellmateDead() { return Part().oldCellmateDead; }
  static List<Quest>& completedQuests() { return Part().completedQuests; }

  // How ShowChanges reaches the results window (the turn controller's `results`); unset, nothing is
  // marked.
  static std::function<IResultsWindow*()>& resultsWindow() { return Part().resultsWindow; }

  static bool IsEndless();
  // Created from the then current state on first use (which writes the file).
  static CachedState& Cache();
  static std::int32_t eventsPlayed() { return state().step; }

  static std::int32_t Money() { return state().money; }
  static void Money(std::int32_t value);
  // The same, with `alongside` done to the cached state in the same read and write.
  static void Money(std::int32_t value, const std::function<void(::State&)>& alongside);
  static std::int32_t Karma() { return state().karma; }
  static void Karma(std::int32_t value);
  // Both figures at once: one read and write of the cache, then MoneyChanged and KarmaChanged.
  static void Figures(std::int32_t money, std::int32_t karma);

  // The figures that variant conditions are evaluated against, built fresh from the current state.
  static Rules::FigureTable Stats();

  static void ShowChanges();
  static void CheckQuests();
  static void EndEvent();

 private:
  // The game in play, kept by the run.
  struct RunPart {
    Notification<std::int32_t> EventEnded;
    Notification<std::int32_t> KarmaChanged;
    Notification<std::int32_t> MoneyChanged;
    Notification<std::int32_t, std::int32_t> RankChanged;
    Notification<const Quest&> QuestDone;
    Notification<> ChangesShown;
    std::int32_t playerID = 0;
    ::State state;
    ::State newState;
    ::State oldState;
    std::vector<Item> added;
    std::vector<Item> removed;
    std::vector<Item> givenUp;
    std::vector<Item> yearlyRewardItems;
    StoryVariant selected;
    std::optional<StoryAftermath> aftermath;
    Event currentEvent;
    bool shopUpdated = false;
    bool newCellmate = false;
    bool oldCellmateDead = false;
    List<Quest> completedQuests;
    std::function<IResultsWindow*()> resultsWindow;
    std::unique_ptr<CachedState> cache;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
