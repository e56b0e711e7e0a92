// The whole save pipeline of a typical ~20 KB saved game: the record's JSON, its UTF-16LE bytes, the LZW
// stream and the Base64 save text, and the way back that loading takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "save/SaveText.h"
#include "story/records/Json.h"

std::string BenchSaveJson(std::uint32_t seed);  // LzwBench.cpp

namespace {

const SaveData& TypicalSaveData() {
  static const SaveData save = [] {
    auto parsed = ReadJson<SaveData>(BenchSaveJson(1));
    return parsed ? *parsed : SaveData{};
  }();
  return save;
}

void BM_SaveTextEncode(benchmark::State& state) {
  const SaveData& save = TypicalSaveData();
  if (!save.state) state.SkipWithError("the sample save does not read");
  std::size_t textSize = 0, jsonSize = 0;
  for (auto _ : state) {
    const std::string json = WriteJson(save);
    auto text = SaveText::EncodeJson(json);
    jsonSize = json.size();
    textSize = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["json"] = static_cast<double>(jsonSize);
  state.counters["text"] = static_cast<double>(textSize);
}

void BM_SaveTextDecode(benchmark::State& state) {
  const std::string text = *SaveText::Encode(TypicalSaveData());
  for (auto _ : state) {
    auto save = SaveText::Decode(text);
    if (!save) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(save);
  }
  state.counters["text"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_SaveTextEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveTextDecode)->Unit(benchmark::kMicrosecond);
