// Lookups of localized texts: a cached key, a key found again after a language switch (the cache is
// empty), a key of the downloaded pack, and a key in no pack. Parsing the downloaded pack once is the
// peer: a miss must cost a small part of it, because packs are parsed once and kept.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/log/Log.h"
#include "platform/services/ContentResources.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"
#include "platform/services/Services.h"
#include "startup/LocalizationManager.h"
#include "tests/support/FreshRun.h"

namespace {

// The shipped Russian pack, and a downloaded pack the size of the story's texts.
class PackWorld {
 public:
  FreshRun run;  // linked as the program links it: the texts are templated
  ScopedServices services;

  PackWorld() {
    Log::SetConsoleOutput(false);
    services.prefs().SetString("language", "ru");
    services.resources().AddText("Localizations/ru", ContentResources().LoadText("Localizations/ru").value_or("{}"));
    services.files().WriteAllText(LocalizationManager::PackPath("ru"), StoryPack());
  }
  ~PackWorld() { Log::SetConsoleOutput(true); }

  static const std::string& StoryPack() {
    static const std::string text = [] {
      nlohmann::json pack = nlohmann::json::object();
      for (int i = 0; i < 3000; ++i) {
        pack["event_" + std::to_string(i) + "_description"] =
            "Ночью в бараке кто-то шепчется у двери. {firstName}, ты слышишь, как звенят ключи охраны.";
      }
      return pack.dump();
    }();
    return text;
  }
};

void BM_LocalizeCached(benchmark::State& state) {
  PackWorld world;
  LocalizationManager::Localize("rank");
  for (auto _ : state) benchmark::DoNotOptimize(LocalizationManager::Localize("rank"));
}
BENCHMARK(BM_LocalizeCached);

void BM_LocalizeBuiltInUncached(benchmark::State& state) {
  PackWorld world;
  for (auto _ : state) {
    LocalizationManager::cache().clear();
    benchmark::DoNotOptimize(LocalizationManager::Localize("rank"));
  }
}
BENCHMARK(BM_LocalizeBuiltInUncached);

void BM_LocalizeDownloadedUncached(benchmark::State& state) {
  PackWorld world;
  for (auto _ : state) {
    LocalizationManager::cache().clear();
    benchmark::DoNotOptimize(LocalizationManager::Localize("event_1500_description"));
  }
}
BENCHMARK(BM_LocalizeDownloadedUncached);

// A miss is never cached and warns every time; the warning goes to the (empty) sink list.
void BM_LocalizeMissing(benchmark::State& state) {
  PackWorld world;
  for (auto _ : state) benchmark::DoNotOptimize(LocalizationManager::Localize("event_9999_description"));
}
BENCHMARK(BM_LocalizeMissing);

// The peer: what every miss would cost if the downloaded pack were parsed again.
void BM_ParseDownloadedPack(benchmark::State& state) {
  const std::string& text = PackWorld::StoryPack();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text, nullptr, false));
}
BENCHMARK(BM_ParseDownloadedPack);

}  // namespace
