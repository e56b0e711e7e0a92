#include "story/state/DataManager.h"

#include "story/rules/Numbers.h"

namespace {

void Mark(int index) {
  if (!DataManager::resultsWindow) return;
  if (IResultsWindow* window = DataManager::resultsWindow()) window->Activate(index);
}

}  // namespace

bool DataManager::IsEndless() { return state.crime && state.crime->category == "infinite"; }

CachedState& DataManager::Cache() {
  if (!cache_) cache_ = std::make_unique<CachedState>(state);
  return *cache_;
}

void DataManager::Money(std::int32_t value) {
  Cache().Do([value](::State cached) {
    cached.money = value;
    return cached;
  });
  state.money = value;
  MoneyChanged.Raise(value);
}

void DataManager::Karma(std::int32_t value) {
  Cache().Do([value](::State cached) {
    cached.karma = value;
    return cached;
  });
  state.karma = value;
  KarmaChanged.Raise(value);
}

Rules::FigureTable DataManager::Stats() { return Rules::Figures(state); }

void DataManager::ShowChanges() {
  if (state.status != "alive") {
    Mark(END_WINDOW);
  } else {
    if (shopUpdated) {
      Mark(SHOP_WINDOW);
      shopUpdated = false;
    }
    if (newCellmate) Mark(CELLMATE_WINDOW);
    if (aftermath && aftermath->changes) {
      for (const StoryChange& change : *aftermath->changes) {
        const auto value = Rules::ReadInt(change.value);
        if (value && change.variableName == "rank") {
          std::int32_t v = *value;
          if (change._operator == "=") v = oldState.rank - state.rank;
          const std::int32_t delta = change._operator == "+=" ? v : -v;
          RankChanged.Raise(state.rank, delta);
        } else if (!value && change.variableName == "nickName") {
          if (state.nickName != oldState.nickName) Mark(NICKNAME_WINDOW);
        }
      }
    }
  }
  CheckQuests();
  ChangesShown.Raise();
  EndEvent();
}

void DataManager::CheckQuests() {
  if (!completedQuests || completedQuests->empty()) return;
  const Quest quest = completedQuests->front();
  completedQuests->erase(completedQuests->begin());
  QuestDone.Raise(quest);
}

void DataManager::EndEvent() { EventEnded.Raise(eventsPlayed()); }

void DataManager::Reset() {
  playerID = 0;
  state = newState = oldState = ::State{};
  added.clear();
  removed.clear();
  yearlyRewardItems.clear();
  selected = StoryVariant{};
  aftermath.reset();
  currentEvent = Event{};
  shopUpdated = newCellmate = oldCellmateDead = false;
  completedQuests.reset();
  resultsWindow = nullptr;
  cache_.reset();
  EventEnded.Clear();
  KarmaChanged.Clear();
  MoneyChanged.Clear();
  RankChanged.Clear();
  QuestDone.Clear();
}
