/*
 * Keeps the state in memory and its cached copy in step, and announces what the last answer
 * changed. The money and karma setters write the cache first, then the state, then raise their
 * notifications, so listeners find both already updated. ShowChanges marks result windows and
 * raises rank changes, then finishes with one completed quest, ChangesShown and EventEnded, in
 * that order, whether or not the character is alive.
 */
#include "story/state/DataManager.h"

#include "story/rules/Numbers.h"

namespace {

// Does nothing when the function is unset or when it returns null.
void Mark(int index) {
  const auto& resultsWindow = DataManager::resultsWindow();
  if (!resultsWindow) return;
  if (IResultsWindow* window = resultsWindow()) window->Activate(index);
}

}  // namespace

bool DataManager::IsEndless() {
  const ::State& current = state();
  return current.crime && current.crime->category == "infinite";
}

CachedState& DataManager::Cache() {
  std::unique_ptr<CachedState>& cache = Part().cache;
  if (!cache) cache = std::make_unique<CachedState>(state());
  return *cache;
}

void DataManager::Money(std::int32_t value) { Money(value, {}); }

// `alongside` runs after the new money is set and touches the cached copy only; the state in
// memory gets just the money from here.
void DataManager::Money(std::int32_t value, const std::function<void(::State&)>& alongside) {
  Cache().Do([value, &alongside](::State cached) {
    cached.money = value;
    if (alongside) alongside(cached);
    return cached;
  });
  state().money = value;
  MoneyChanged().Raise(value);
}

void DataManager::Karma(std::int32_t value) {
  Cache().Do([value](::State cached) {
    cached.karma = value;
    return cached;
  });
  state().karma = value;
  KarmaChanged().Raise(value);
}

void DataManager::Figures(std::int32_t money, std::int32_t karma) {
  Cache().Do([money, karma](::State cached) {
    cached.money = money;
    cached.karma = karma;
    return cached;
  });
  state().money = money;
  state().karma = karma;
  MoneyChanged().Raise(money);
  KarmaChanged().Raise(karma);
}

Rules::FigureTable DataManager::Stats() { return Rules::Figures(state()); }

void DataManager::ShowChanges() {
  RunPart& game = Part();
  const ::State& state = game.state;
  if (state.status != "alive") {
    Mark(END_WINDOW);
  } else {
    if (game.shopUpdated) {
      Mark(SHOP_WINDOW);
      game.shopUpdated = false;
    }
    if (game.newCellmate) Mark(CELLMATE_WINDOW);
    if (game.aftermath && game.aftermath->changes) {
      for (const StoryChange& change : *game.aftermath->changes) {
        const auto value = Rules::ReadInt(change.value);
        if (value && change.variableName == "rank") {
          std::int32_t v = *value;
          // v is taken as old minus new because the next line negates it: from rank 2 to rank 5, v
          // is -3 and the delta 3. A "+=" keeps its value, and a "-=" of 2 gives -2.
          if (change._operator == "=") v = game.oldState.rank - state.rank;
          const std::int32_t delta = change._operator == "+=" ? v : -v;
          game.RankChanged.Raise(state.rank, delta);
        } else if (!value && change.variableName == "nickName") {
          if (state.nickName != game.oldState.nickName) Mark(NICKNAME_WINDOW);
        }
      }
    }
  }
  CheckQuests();
  game.ChangesShown.Raise();
  EndEvent();
}

void DataManager::CheckQuests() {
  List<Quest>& quests = completedQuests();
  if (!quests || quests->empty()) return;
  // Copied before the erase, which would leave a reference dangling. The quest is off the list
  // before listeners hear of it, and one call announces at most one quest.
  const Quest quest = quests->front();
  quests->erase(quests->begin());
  QuestDone().Raise(quest);
}

void DataManager::EndEvent() { EventEnded().Raise(eventsPlayed()); }
