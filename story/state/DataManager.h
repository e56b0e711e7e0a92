// The holder of the game in play: the current state, the states before and after the last answer,
// the event on screen, the chosen variant and what the last answer brought. Every window reads from
// it; the server client, the turn controller and the save manager write to it. One game per process,
// so everything is static.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Notification.h"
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

  static inline Notification<std::int32_t> EventEnded;
  static inline Notification<std::int32_t> KarmaChanged;
  static inline Notification<std::int32_t> MoneyChanged;
  static inline Notification<std::int32_t, std::int32_t> RankChanged;  // new rank, delta
  static inline Notification<const Quest&> QuestDone;
  // Raised by ShowChanges once the quests are announced, before EventEnded: the achievement check of
  // the meta-game listens.
  static inline Notification<> ChangesShown;

  static inline std::int32_t playerID = 0;
  static inline ::State state{};
  static inline ::State newState{};
  static inline ::State oldState{};
  static inline std::vector<Item> added{};
  static inline std::vector<Item> removed{};
  static inline std::vector<Item> yearlyRewardItems{};
  static inline StoryVariant selected{};
  static inline std::optional<StoryAftermath> aftermath{};
  static inline Event currentEvent{};
  static inline bool shopUpdated = false;
  static inline bool newCellmate = false;
  static inline bool oldCellmateDead = false;
  static inline List<Quest> completedQuests{};

  // How ShowChanges reaches the results window (the turn controller's `results`); unset, nothing is
  // marked.
  static inline std::function<IResultsWindow*()> resultsWindow{};

  static bool IsEndless();
  // Created from the then current state on first use (which writes the file).
  static CachedState& Cache();
  static std::int32_t eventsPlayed() { return state.step; }

  static std::int32_t Money() { return state.money; }
  static void Money(std::int32_t value);
  static std::int32_t Karma() { return state.karma; }
  static void Karma(std::int32_t value);

  // The figures that variant conditions are evaluated against, built fresh from the current state.
  static Rules::FigureTable Stats();

  static void ShowChanges();
  static void CheckQuests();
  static void EndEvent();

  // Forgets the game in play and the cache object: a fresh process, for tests and a new run.
  static void Reset();

 private:
  static inline std::unique_ptr<CachedState> cache_{};
};
