#include "story/state/DataManager.h"

#include <charconv>

#include "meta/AchievementsManager.h"

namespace {

std::optional<std::int32_t> ParseDecimal(const OptionalText& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int32_t value = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

void Mark(int index) {
  if (!DataManager::resultsWindow) return;
  if (IResultsWindow* window = DataManager::resultsWindow()) window->Activate(index);
}

}  // namespace

bool IsIllegalCategory(std::string_view category) {
  return category == "weapon" || category == "alcohol" || category == "narco" || category == "other_illegal";
}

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

std::map<std::string, std::int32_t, std::less<>> DataManager::Stats() {
  std::map<std::string, std::int32_t, std::less<>> stats{
      {"age", state.age}, {"cmrelations", state.cmRelations}, {"rank", state.rank}, {"debt", state.debt}};
  std::int32_t illegal = 0;
  if (state.inventory) {
    for (const Item& item : *state.inventory) {
      const std::string category = item.category.value_or("");
      if (IsIllegalCategory(category)) ++illegal;
      ++stats[category];
    }
  }
  stats["illegalThings"] = illegal;
  return stats;
}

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
        const auto value = ParseDecimal(change.value);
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
  AchievementsManager::CheckForAchievements();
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
