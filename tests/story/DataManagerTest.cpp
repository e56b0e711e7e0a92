// The state holder: the cache file as the body of story requests, the figures of variant conditions,
// and what ShowChanges marks and announces when the results open.
#include <gtest/gtest.h>

#include <functional>

#include "platform/services/MemoryFiles.h"
#include "platform/services/Services.h"
#include "story/records/Json.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

namespace {

class RecordingResults : public IResultsWindow {
 public:
  std::vector<int> marked;
  void Activate(int index) override { marked.push_back(index); }
};

class DataManagerTest : public EngineFixture {
 protected:
  ScopedServices services;
  RecordingResults results;

  DataManagerTest() {
    DataManager::resultsWindow() = [this] { return &results; };
    DataManager::state().status = "alive";
  }

  static Item ItemOf(std::string category) {
    Item item;
    item.category = std::move(category);
    return item;
  }
  static StoryChange Change(std::string name, std::string op, std::string value) {
    return StoryChange{std::move(name), std::nullopt, std::move(op), std::move(value)};
  }
  static void Answered(std::vector<StoryChange> changes) {
    DataManager::aftermath() = StoryAftermath{};
    DataManager::aftermath()->changes = std::move(changes);
  }
};

TEST_F(DataManagerTest, MoneyAndKarmaReachTheCacheBeforeTheirListeners) {
  DataManager::state().money = 10;
  DataManager::state().karma = 1;
  std::vector<std::pair<int, int>> seen;  // the value raised, the cache's value at that moment
  DataManager::MoneyChanged().Add([&](int money) { seen.emplace_back(money, DataManager::Cache().State().money); });
  DataManager::KarmaChanged().Add([&](int karma) { seen.emplace_back(karma, DataManager::Cache().State().karma); });
  DataManager::Money(75);
  DataManager::Karma(-3);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{75, 75}, {-3, -3}}));
  EXPECT_EQ(DataManager::Money(), 75);
  EXPECT_EQ(DataManager::Karma(), -3);
  // Both at once: each listener finds both figures in the cache already.
  seen.clear();
  DataManager::Figures(40, 2);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{40, 40}, {2, 2}}));
  EXPECT_EQ(DataManager::Money(), 40);
  EXPECT_EQ(DataManager::Karma(), 2);
  const State cached = DataManager::Cache().State();
  EXPECT_EQ(std::pair(cached.money, cached.karma), std::pair(40, 2));
}

TEST_F(DataManagerTest, TheCacheIsCreatedFromTheStateOnFirstUseAndReadFreshEachTime) {
  DataManager::state().money = 5;
  CachedState& cache = DataManager::Cache();
  EXPECT_EQ(cache.path(), "/memory/cache/stateCache.json");
  EXPECT_EQ(services.files().ReadAllText(cache.path()), WriteJson(DataManager::state()));
  State copy = cache.State();
  copy.money = 99;
  EXPECT_EQ(cache.State().money, 5);
  cache.Do([](State s) {
    s.money += 1;
    return s;
  });
  EXPECT_EQ(cache.State().money, 6);
  EXPECT_EQ(cache.Text(), *services.files().ReadAllText(cache.path()));
  // A state changed from outside the cache is what the next read and request carry.
  State outside = cache.State();
  outside.money = 7;
  services.files().WriteAllText(cache.path(), WriteJson(outside));
  EXPECT_EQ(cache.State().money, 7);
  EXPECT_EQ(ReadJson<State>(cache.Text())->money, 7);
  EXPECT_EQ(&DataManager::Cache(), &cache);
}

// An unchanged state is not written again, so each change, however deep in the state, must be told from it.
TEST_F(DataManagerTest, EveryChangeOfTheStateReachesTheCacheFile) {
  DataManager::state().inventory = std::vector<Item>{ItemOf("common")};
  Quest quest;
  quest.tags = std::vector<RelTag>{RelTag{}};
  quest.tags->front().endNode = Tag{};
  DataManager::state().quests = std::vector<Quest>{quest};
  DataManager::state().crime = Crime{};
  CachedState& cache = DataManager::Cache();
  const std::vector<std::pair<const char*, std::function<void(State&)>>> changes = {
      {"money", [](State& s) { s.money += 1; }},
      {"an item's category", [](State& s) { s.inventory->front().category = "illegal"; }},
      {"a quest tag's end", [](State& s) { s.quests->front().tags->front().endNode->name = "cellmate"; }},
      {"the crime's category", [](State& s) { s.crime->category = "infinite"; }},
      {"a variable",
       [](State& s) {
         if (!s.variables) s.variables.emplace();
         (*s.variables)["visits"] = 2;
       }},
      {"the events played", [](State& s) { s.lastEvents = std::vector<std::int64_t>{7}; }},
      {"no crime", [](State& s) { s.crime.reset(); }},
  };
  State state = DataManager::state();
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change(state);
    cache.State(state);
    EXPECT_EQ(services.files().ReadAllText(cache.path()), WriteJson(state));
    EXPECT_EQ(WriteJson(cache.State()), WriteJson(state));
  }
}

// The cache serves the state it was given only while its text holds all of it; a text with ill-formed
// UTF-8 reads back otherwise, and a read of the file gives what the text holds.
TEST_F(DataManagerTest, TheCacheServesWhatItsFileReadsBackAs) {
  CachedState& cache = DataManager::Cache();
  for (const char* nick : {"Ровень", "Ров\xD0", "Ровень"}) {
    SCOPED_TRACE(nick);
    State state = DataManager::state();
    state.nickName = nick;
    cache.State(state);
    const State fromFile = *ReadJson<State>(*services.files().ReadAllText(cache.path()));
    EXPECT_EQ(cache.State(), fromFile);
  }
  EXPECT_EQ(cache.State().nickName, "Ровень");
}

// A state given with the text it was read from is kept in that text, spacing and all: the file holds
// it, the next request sends it, and a read serves the state; the same state again writes nothing.
TEST_F(DataManagerTest, AStateGivenWithItsTextIsKeptInThatText) {
  CachedState& cache = DataManager::Cache();
  State state = DataManager::state();
  state.money = 17;
  const std::string text = "{ \"money\" : 17 }";
  cache.State(*ReadJson<State>(text), text);
  EXPECT_EQ(services.files().ReadAllText(cache.path()), text);
  EXPECT_EQ(cache.Text(), text);
  EXPECT_EQ(cache.State().money, 17);
  cache.State(*ReadJson<State>(text), " " + text);
  EXPECT_EQ(services.files().ReadAllText(cache.path()), text);
  // A change from outside is still seen, and the text given next mends the file.
  services.files().WriteAllText(cache.path(), "{\"money\":3}");
  EXPECT_EQ(cache.State().money, 3);
  cache.State(*ReadJson<State>(text), text);
  EXPECT_EQ(services.files().ReadAllText(cache.path()), text);
}

TEST_F(DataManagerTest, ADamagedOrUnwritableCacheServesTheLastStateWritten) {
  DataManager::state().money = 40;
  CachedState& cache = DataManager::Cache();
  services.files().WriteAllText(cache.path(), "{\"money\": tru");
  EXPECT_EQ(cache.State().money, 40);
  EXPECT_EQ(ReadJson<State>(cache.Text())->money, 40) << "a request sends the last state written";
  EXPECT_TRUE(log->Contains(LogLevel::Error, "damaged"));
  // The same state written again mends the file, though it is what was written last.
  cache.State(DataManager::state());
  EXPECT_EQ(services.files().ReadAllText(cache.path()), WriteJson(DataManager::state()));

  services.files().SetDiskFull(true);
  State next = DataManager::state();
  next.money = 41;
  cache.State(next);
  EXPECT_EQ(cache.State().money, 41);
  services.files().SetDiskFull(false);
  next.money = 42;
  cache.State(next);
  EXPECT_EQ(ReadJson<State>(*services.files().ReadAllText(cache.path()))->money, 42);
}

TEST_F(DataManagerTest, StatsCountCategoriesAndIllegalThings) {
  DataManager::state().age = 31;
  DataManager::state().cmRelations = 2;
  DataManager::state().rank = 400;
  DataManager::state().debt = 1;
  DataManager::state().inventory = std::vector<Item>{ItemOf("alcohol"), ItemOf("food"), ItemOf("alcohol")};
  const auto stats = DataManager::Stats();
  const std::map<std::string, std::int32_t, std::less<>> expected{
      {"age", 31}, {"cmrelations", 2}, {"rank", 400}, {"debt", 1}, {"alcohol", 2}, {"food", 1}, {"illegalThings", 2}};
  EXPECT_EQ(stats, expected);
}

TEST_F(DataManagerTest, EndlessOnlyForTheInfiniteCategory) {
  for (const auto& [category, endless] : std::vector<std::pair<std::string, bool>>{
           {"lite", false}, {"middle", false}, {"hard", false}, {"infinite", true}}) {
    DataManager::state().crime = Crime{};
    DataManager::state().crime->category = category;
    EXPECT_EQ(DataManager::IsEndless(), endless) << category;
  }
  DataManager::state().crime.reset();
  EXPECT_FALSE(DataManager::IsEndless());
}

TEST_F(DataManagerTest, RankChangesAreAnnouncedAsNewRankAndDelta) {
  struct Case {
    std::string op;
    std::string value;
    int oldRank, newRank;
    int delta;
  };
  const std::vector<Case> cases = {{"=", "320", 250, 320, 70}, {"+=", "30", 250, 280, 30}, {"-=", "30", 250, 220, -30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    std::vector<std::pair<int, int>> raised;
    Subscription listening(DataManager::RankChanged(), [&](int rank, int delta) { raised.emplace_back(rank, delta); });
    DataManager::oldState().rank = c.oldRank;
    DataManager::state().rank = c.newRank;
    Answered({Change("rank", c.op, c.value), Change("money", "+=", "5")});
    DataManager::ShowChanges();
    EXPECT_EQ(raised, (std::vector<std::pair<int, int>>{{c.newRank, c.delta}}));
  }
}

TEST_F(DataManagerTest, SubWindowsMarkedForALivingCharacter) {
  DataManager::shopUpdated() = true;
  DataManager::newCellmate() = true;
  DataManager::oldState().nickName = std::nullopt;
  DataManager::state().nickName = "Шнырь";
  Answered({Change("nickName", "=", "Шнырь"), Change("term", "+=", "not a number")});
  DataManager::ShowChanges();
  EXPECT_EQ(results.marked, (std::vector<int>{5, 4, 1}));
  EXPECT_FALSE(DataManager::shopUpdated());

  results.marked.clear();
  DataManager::newCellmate() = false;
  DataManager::oldState().nickName = "Шнырь";  // the same nickname again: nothing new to show
  DataManager::ShowChanges();
  EXPECT_TRUE(results.marked.empty());
}

TEST_F(DataManagerTest, AnEndedCharacterGetsOnlyTheEndWindowButQuestsAndTheEventCountStillRun) {
  DataManager::state().status = "dead";
  DataManager::state().step = 12;
  DataManager::shopUpdated() = true;
  DataManager::completedQuests() = std::vector<Quest>{Quest{}};
  std::vector<int> ended;
  int quests = 0;
  Subscription onEnd(DataManager::EventEnded(), [&](int played) { ended.push_back(played); });
  Subscription onQuest(DataManager::QuestDone(), [&](const Quest&) { ++quests; });
  DataManager::ShowChanges();
  EXPECT_EQ(results.marked, (std::vector<int>{3}));
  EXPECT_EQ(quests, 1);
  EXPECT_EQ(ended, (std::vector<int>{12}));
}

TEST_F(DataManagerTest, CompletedQuestsAreAnnouncedOneAtATime) {
  Quest first, second;
  first.nameCode = "q_first";
  second.nameCode = "q_second";
  DataManager::completedQuests() = std::vector<Quest>{first, second};
  std::vector<std::string> announced;
  Subscription onQuest(DataManager::QuestDone(), [&](const Quest& q) { announced.push_back(*q.nameCode); });
  DataManager::ShowChanges();
  EXPECT_EQ(announced, (std::vector<std::string>{"q_first"}));
  DataManager::CheckQuests();  // after the first prize
  DataManager::CheckQuests();  // nothing left
  EXPECT_EQ(announced, (std::vector<std::string>{"q_first", "q_second"}));
}

TEST_F(DataManagerTest, NoResultsWindowMeansNothingIsMarkedAndNothingBreaks) {
  DataManager::resultsWindow() = nullptr;
  DataManager::newCellmate() = true;
  DataManager::ShowChanges();
  EXPECT_TRUE(results.marked.empty());
}

}  // namespace
