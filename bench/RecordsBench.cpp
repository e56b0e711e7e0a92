// The whole state travels with every story request and every save, so reading and writing a
// typical late-game state (about 20 KB) must cost tens of microseconds. nlohmann's DOM parse of the
// same text is measured beside it as the peer.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "story/records/Json.h"
#include "story/records/Records.h"

namespace {

// Each field is derived from `i`, so items differ but are the same in every run. Item 7 is "smoke"
// with id 107, is deliverable and costs 60. Designated initializers must keep the order in which
// Item declares its fields.
Item MakeItem(int i) {
  static const char* const categories[] = {"food", "smoke", "sweets", "weapon", "alcohol", "other_legal"};
  return Item{.nameCode = "item_" + std::to_string(i),
              .descriptionCode = "item_" + std::to_string(i) + "_desc",
              .id = 100 + i,
              .updatedAt = 1717000000000 + i * 7919,
              .category = categories[i % 6],
              .deliverable = i % 3 != 0,
              .priceInStore = 25 + i * 5};
}

// 4294967296 is 2^32, so these ids need a 64-bit field and have ten digits to read and write.
RelTag MakeTag(int i) {
  return RelTag{.relationshipId = 4294967296LL + i * 131,
                .endNode = Tag{.id = i, .name = "tag_" + std::to_string(i)},
                ._operator = "+=",
                .value = "1"};
}

// A state after a long sentence: a full inventory and shop, many quests, long event history.
State MakeLateGameState() {
  // Everything below is fixed or computed from loop indexes, with no random draws, so results from
  // different runs measure the same text.
  State state;
  state.id = "6650f1c2e4b0a91d7c3e8f10";
  state.updatedAt = 1718000000123;
  state.money = 1250;
  state.karma = 37;
  state.rank = 245;
  state.term = 96;
  state.termCounter = 41;
  state.age = 29;
  state.step = 318;
  state.firstNameCode = "name_first_17";
  state.lastNameCode = "Ровенцев";
  state.nickName = "Шило";
  state.language = "ru";
  state.status = "alive";
  state.crime = Crime{14, "crime_robbery", "crime_robbery_desc", "middle"};
  // This is 2^53 + 1, which a double cannot hold exactly; it survives only if read and written as
  // an integer.
  state.currentEvent = 9007199254740993;
  state.location = Location{152, "location_cell", "closed"};
  state.perk = Perk{6, "perk_boxer", "perk_boxer_desc", "physical"};
  // The optional containers must be given a value before they are filled, since dereferencing an
  // empty optional is undefined. The same goes for each emplace() below.
  state.variables.emplace();
  for (int i = 0; i < 40; ++i) (*state.variables)["counter_" + std::to_string(i)] = i * 3 - 20;
  state.inventory.emplace();
  for (int i = 0; i < 40; ++i) state.inventory->push_back(MakeItem(i));
  state.shop.emplace();
  // Continues the numbering after the inventory's 0 to 39, so no item is in both.
  for (int i = 40; i < 52; ++i) state.shop->push_back(MakeItem(i));
  state.quests.emplace();
  // Quest i takes tags 2i and 2i + 1, so no two quests share one: quest 21 has tags 42 and 43.
  for (int i = 0; i < 22; ++i) {
    state.quests->push_back(Quest{.id = i,
                                  .nameCode = "quest_" + std::to_string(i),
                                  .descriptionCode = "quest_" + std::to_string(i) + "_desc",
                                  .prizeType = i % 2 ? "karma" : "money",
                                  .tags = std::vector<RelTag>{MakeTag(2 * i), MakeTag(2 * i + 1)},
                                  .counter = i % 4,
                                  .targetValue = 5,
                                  .prize = 10 * i,
                                  .isComplited = i % 5 == 0});
  }
  state.lastQuests.emplace();
  for (int i = 0; i < 30; ++i) state.lastQuests->push_back(i);
  state.lastEvents.emplace();
  // Values start above the 32-bit signed limit, making a long run of ten-digit numbers.
  for (int i = 0; i < 250; ++i) state.lastEvents->push_back(3000000000LL + i * 17);
  state.nextEvents = std::vector<std::int64_t>{3000000001, 3000000002};
  state.cmFirstNameCode = "name_first_3";
  state.cmLastNameCode = "name_last_8";
  state.cmNickName = "Дед";
  state.cmCrime = Crime{3, "crime_murder", "crime_murder_desc", "hard"};
  return state;
}

const State& LateGameState() {
  static const State state = MakeLateGameState();
  return state;
}

// The text comes from WriteJson itself, so a change to the writer also changes the input of both
// parsing benchmarks.
const std::string& LateGameStateJson() {
  static const std::string text = WriteJson(LateGameState());
  return text;
}

// The parameter is called `bench` because `state` is the record here.
void BM_StateReadJson(benchmark::State& bench) {
  const std::string& text = LateGameStateJson();
  for (auto _ : bench) {
    auto state = ReadJson<State>(text);
    benchmark::DoNotOptimize(state);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
  bench.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_StateReadJson);

// Makes a new string each time, so allocation and growth are part of the cost.
void BM_StateWriteJson(benchmark::State& bench) {
  const State& state = LateGameState();
  std::size_t size = 0;
  for (auto _ : bench) {
    std::string text = WriteJson(state);
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * size));
}
BENCHMARK(BM_StateWriteJson);

// The request body and the save buffer can be reused between turns.
void BM_StateWriteJsonReusedBuffer(benchmark::State& bench) {
  const State& state = LateGameState();
  std::string text;
  for (auto _ : bench) {
    // clear() drops the characters but in practice keeps the memory, so later iterations write
    // without allocating. It also stops output from piling up.
    text.clear();
    WriteJson(state, text);
    benchmark::DoNotOptimize(text.data());
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_StateWriteJsonReusedBuffer);

// The peer: nlohmann's DOM parse alone, before any field is taken out of it.
void BM_StateParseNlohmannDom(benchmark::State& bench) {
  // Uses the same text as BM_StateReadJson, so their times and byte rates compare directly.
  const std::string& text = LateGameStateJson();
  for (auto _ : bench) {
    auto json = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(json);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_StateParseNlohmannDom);

}  // namespace
