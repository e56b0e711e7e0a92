// The LZW codec of the stored save, compressed and decompressed in memory on five inputs: a typical ~20 KB
// save (UTF-16LE JSON with Russian and English texts), 8 MB and 64 MB of such JSON, 8 MB of random bytes and
// 8 MB of mixed data. bench/lzw_vs_compress.sh sets the whole-process figures against ncompress beside these.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "save/LZW.h"

namespace {

using Bytes = LZW::Bytes;

// Decodes one code point at a time: the lead byte gives the sequence length and the top bits, and
// each following byte adds six more. "И" is D0 98, so 0x10 << 6 | 0x18 gives 0x0418, stored as 18
// 04. The input must be whole, valid UTF-8, because the following bytes are read without a length
// check.
void AppendUtf16Le(Bytes& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::uint32_t point = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      point = lead & 0x07u, length = 4;
    } else if (lead >= 0xE0) {
      point = lead & 0x0Fu, length = 3;
    } else if (lead >= 0xC0) {
      point = lead & 0x1Fu, length = 2;
    }
    for (std::size_t k = 1; k < length; ++k) point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    i += length;
    auto unit = [&out](std::uint32_t u) {
      out.push_back(static_cast<std::uint8_t>(u & 0xFF));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    // Code points above 0xFFFF do not fit one unit and become a surrogate pair. For U+1F600 the
    // offset is 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
    if (point >= 0x10000) {
      unit(0xD800 + ((point - 0x10000) >> 10));
      unit(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      unit(point);
    }
  }
}

}  // namespace

// The JSON of a saved game in the middle of a sentence: the whole state, the event being played and
// the letter pieces, with the kind of names and texts players and the server put there. (SaveBench.cpp
// uses it too.)
std::string BenchSaveJson(std::uint32_t seed) {
  // The generator is local and seeded by the caller, so within one build a seed yields the same
  // text again. Adding or removing a draw anywhere below changes what the later draws produce, and
  // with it every input built from saves.
  std::mt19937 rng(seed);
  // Both ends are included: number(1, 6) takes a remainder of 0 to 5 and adds 1. `high` must not
  // be below `low`.
  auto number = [&rng](int low, int high) { return std::to_string(low + static_cast<int>(rng() % (high - low + 1))); };
  const char* names[] = {"Игорь", "Алексей", "Viktor", "Степан", "Nikolai", "Михаил"};
  const char* nicks[] = {"Бур", "Шило", "Professor", "Гвоздь", "Lucky", "Сиплый"};
  const char* categories[] = {"sweets", "alcohol", "weapon", "smoke", "food", "other_legal"};
  const char* letters[] = {
      "Мама, здесь холодно, но я держусь. Сосед по камере храпит, зато делится чаем.",
      "Dear Anna, the guards changed shifts again; I got an extra hour in the yard today.",
      "Сегодня в столовой дали гречку с тушёнкой. Говорят, к празднику будут пряники.",
      "I traded two packs of cigarettes for a warm blanket. Winter is close.",
      "Пишу тебе ночью, при свете фонаря из коридора. Не волнуйся за меня.",
      "The old man from cell 14 taught me to play chess. I lost every game so far.",
  };
  // The category follows the index, not the generator, so names are predictable: item 7 is
  // item_alcohol_7, since 7 % 6 is 1. The id, price and update time are random. Digits are glued
  // on as text, which makes long numbers without 64-bit arithmetic.
  auto item = [&](int i) {
    return std::string("{\"nameCode\":\"item_") + categories[i % 6] + "_" + std::to_string(i) +
           "\",\"descriptionCode\":\"item_" + categories[i % 6] + "_" + std::to_string(i) +
           "_desc\",\"id\":" + number(1, 400) + ",\"updatedAt\":" + number(100000, 999999) + "123456,\"category\":\"" +
           categories[i % 6] + "\",\"deliverable\":" + (i % 2 ? "true" : "false") +
           ",\"priceInStore\":" + number(5, 900) + "}";
  };
  auto tag = [&](int i) {
    return "{\"relationshipId\":" + number(1000000, 9999999) + "12,\"endNode\":{\"id\":" + number(1, 90) +
           ",\"name\":\"tag_" + std::to_string(i) + "\"},\"_operator\":\"+=\",\"value\":\"1\"}";
  };
  // Joins `count` elements with commas between them, and gives [] for a count of 0. Elements are
  // made strictly in index order. They may call list again, as the quests do for their tags and
  // the variants for their conditions.
  auto list = [](int count, auto&& element) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + element(i);
    return out + "]";
  };

  // The state object is opened here and extended piece by piece. It stays open until the text that
  // ends with cmCrime, whose two closing braces end the crime and then the state. A field added in
  // between must bring its own leading comma.
  std::string state = "{\"id\":\"65f1c0de9a" + number(1000, 9999) + "\",\"updatedAt\":1718000" +
                      number(100000, 999999) + ",\"money\":" + number(0, 3000) + ",\"karma\":" + number(0, 90) +
                      ",\"PerkCat\":2";
  for (const char* key : {"strength", "vitality", "agility"}) state += std::string(",\"") + key + "\":" + number(1, 6);
  state += ",\"cmRelations\":1,\"debt\":0,\"informer\":0,\"rank\":" + number(0, 700) + ",\"term\":" + number(24, 180) +
           ",\"termCounter\":" + number(0, 24) + ",\"age\":" + number(18, 60) + ",\"step\":" + number(10, 300);
  for (const char* key : {"positiveEvents", "neutralEvents", "conflictEvents", "criticalEvents", "successCount",
                          "failCount", "birthdayMod", "drama", "maxRank", "minRank", "isolatorCount",
                          "totalSuccessCount", "totalFailCount", "lastWork", "lastPerquisition"}) {
    state += std::string(",\"") + key + "\":" + number(0, 120);
  }
  state += std::string(",\"tutorial\":false,\"firstNameCode\":\"") + names[rng() % 6] +
           "\",\"lastNameCode\":\"Соколов\",\"nickName\":\"" + nicks[rng() % 6] +
           "\",\"language\":\"ru\",\"status\":\"alive\",\"crime\":{\"id\":7,\"nameCode\":\"crime_robbery\","
           "\"descriptionCode\":\"crime_robbery_desc\",\"category\":\"middle\"},\"currentEvent\":" +
           number(100000, 999999) +
           ",\"location\":{\"id\":3,\"nameCode\":\"location_yard\",\"type\":\"open\"},"
           "\"perk\":{\"id\":4,\"nameCode\":\"Хитрый\",\"descriptionCode\":\"perk_cunning_desc\",\"type\":\"social\"},"
           "\"variables\":{\"debt\":0,\"informer\":0,\"jobrefuse\":" +
           number(0, 5) + ",\"illegal\":" + number(0, 9) + ",\"gambling\":" + number(0, 3) +
           ",\"conflict\":" + number(0, 7) + ",\"help\":" + number(0, 4) + "}";
  // The inventory uses indexes 0 to 13 and the shop 20 to 29, so no item name occurs in both
  // lists.
  state += ",\"inventory\":" + list(14, item) + ",\"shop\":" + list(10, [&](int i) { return item(i + 20); });
  state += ",\"quests\":" + list(5, [&](int i) {
             return "{\"id\":" + number(1, 60) + ",\"nameCode\":\"quest_" + std::to_string(i) +
                    "\",\"descriptionCode\":\"quest_" + std::to_string(i) + "_desc\",\"prizeType\":\"" +
                    (i % 2 ? "karma" : "money") + "\",\"tags\":" + list(2, tag) + ",\"counter\":" + number(0, 5) +
                    ",\"targetValue\":5,\"prize\":" + number(10, 200) + ",\"isComplited\":false}";
           });
  // These lists ignore the index and hold bare random numbers, so values may repeat within a list.
  state += ",\"lastQuests\":" + list(8, [&](int) { return number(1, 60); }) +
           ",\"lastEvents\":" + list(40, [&](int) { return number(100000, 999999); }) +
           ",\"nextEvents\":null,\"cmFirstNameCode\":\"Виктор\",\"cmLastNameCode\":\"Petrov\","
           "\"cmNickName\":\"Кот\",\"cmRank\":" +
           number(0, 700) + ",\"cmTerm\":" + number(24, 180) + ",\"cmTermCounter\":" + number(0, 24) +
           ",\"cmAge\":" + number(18, 60) +
           ",\"cmCrime\":{\"id\":2,\"nameCode\":\"crime_fraud\",\"descriptionCode\":\"crime_fraud_desc\","
           "\"category\":\"lite\"}}";

  const std::string event =
      "{\"id\":" + number(100000, 999999) +
      ",\"nameCode\":\"event_yard_fight\",\"descriptionCode\":\"event_yard_fight_desc\",\"eventType\":\"conflict\","
      "\"eventDrama\":\"normal\",\"minRank\":0,\"maxRank\":700,\"chanceToHappen\":40,\"stepsBeforeRepeat\":30,"
      "\"isReady\":true,\"variants\":" +
      list(4,
           [&](int i) {
             return "{\"id\":" + number(1000, 9999) + ",\"nameCode\":\"variant_" + std::to_string(i) +
                    "\",\"descriptionCode\":\"variant_" + std::to_string(i) +
                    "_desc\",\"depStat\":\"strength\",\"chance\":" + number(10, 90) +
                    ",\"karmaBonus\":0,\"karmaCost\":" + number(0, 20) + ",\"variantCost\":" + number(0, 300) +
                    ",\"conditions\":" +
                    list(2,
                         [&](int k) {
                           // k is 0 or 1 and i % 4 is at most 3, so the index never passes 4 and
                           // stays inside the six categories. Variant 3 gets "smoke" and "food".
                           return std::string("{\"variableName\":\"") + categories[k + i % 4] +
                                  "\",\"variableValue\":null,\"_operator\":\">\",\"value\":\"0\"}";
                         }) +
                    ",\"isOptional\":false}";
           }) +
      "}";

  // 24 pieces are picked from six texts, so some whole sentences must recur, which gives a
  // dictionary codec long matches to find.
  const std::string letterData =
      list(24, [&](int i) { return std::string("{\"descriptionCode\":\"") + letters[(i + rng()) % 6] + "\"}"; });
  // The parts become one object. The id is a minus sign put before a positive draw, and the
  // timestamp is 16 digits long: four fixed, eight random, four fixed.
  return "{\"state\":" + state + ",\"currEvent\":" + event + ",\"years\":" + number(0, 40) +
         ",\"letterData\":" + letterData + ",\"startMoney\":" + number(0, 500) + ",\"startKarma\":" + number(0, 50) +
         ",\"endlessRecord\":0,\"finishedGame\":false,\"timestamp\":6384" + number(10000000, 99999999) +
         "1234,\"id\":-" + number(1000000, 2000000000) + "}";
}

namespace {

std::string SaveJson(std::uint32_t seed) { return BenchSaveJson(seed); }

// Built on the first call and then kept, as are the other corpora. A function-local static also
// works when called during program start, which the dump below relies on.
const Bytes& TypicalSave() {
  static const Bytes save = [] {
    Bytes out;
    AppendUtf16Le(out, SaveJson(1));
    return out;
  }();
  return save;
}

// A JSON array of `size` bytes in UTF-16LE, of saves that differ in their numbers and picks: what a store
// of many saves, or one long save, holds.
Bytes SavesJson(std::size_t size) {
  Bytes out;
  // The loop stops only after passing `size`, so it overshoots by up to one save. The extra 64 KB
  // leaves room for that without moving the whole buffer.
  out.reserve(size + (64 << 10));
  AppendUtf16Le(out, "[");
  for (std::uint32_t seed = 1; out.size() < size; ++seed) {
    if (seed > 1) AppendUtf16Le(out, ",");
    AppendUtf16Le(out, SaveJson(seed));
  }
  // The bracket takes two bytes in UTF-16, so cutting to size - 2 makes the result exactly `size`
  // bytes. `size` must be even and at least 2, or the cut would split a 16-bit unit or wrap
  // around.
  out.resize(size - 2);
  AppendUtf16Le(out, "]");
  return out;
}

const Bytes& Json8MB() {
  static const Bytes data = SavesJson(8 << 20);
  return data;
}

// Seeds start at 1 here as well, so the 8 MB input equals the beginning of this one, apart from
// its closing bracket.
const Bytes& Json64MB() {
  static const Bytes data = SavesJson(64 << 20);
  return data;
}

// Nothing to find: every code is a single byte and the dictionary fills early.
const Bytes& Random8MB() {
  static const Bytes data = [] {
    std::mt19937 rng(7);
    Bytes out(8 << 20);
    for (auto& byte : out) byte = static_cast<std::uint8_t>(rng());
    return out;
  }();
  return data;
}

// 8 MB in 64 KB pieces of what a byte codec meets: saves in UTF-16LE and UTF-8, random bytes, counters
// in little-endian binary, and long runs.
const Bytes& MixedData() {
  static const Bytes data = [] {
    constexpr std::size_t kSize = 8 << 20, kPiece = 64 << 10;
    std::mt19937 rng(42);
    Bytes out;
    out.reserve(kSize + kPiece);
    // 8 MB makes 128 pieces, taken in turn from the five kinds: the first three kinds occur 26
    // times and the last two 25 times.
    for (std::uint32_t piece = 0; out.size() < kSize; ++piece) {
      const std::size_t end = out.size() + kPiece;
      switch (piece % 5) {
        // The seed includes the current length, so the saves within a piece differ from each
        // other.
        case 0:
          while (out.size() < end) AppendUtf16Le(out, SaveJson(piece * 31 + static_cast<std::uint32_t>(out.size())));
          break;
        case 1:
          // Here the seed stays the same for the whole piece, so one save is repeated until the
          // piece is full.
          while (out.size() < end) {
            const std::string text = SaveJson(piece);
            out.insert(out.end(), text.begin(), text.end());
          }
          break;
        case 2:
          while (out.size() < end) out.push_back(static_cast<std::uint8_t>(rng()));
          break;
        case 3:
          // Each value grows by 0 to 15 and is written lowest byte first: piece 3 starts at 3000,
          // or 0x0BB8, stored as B8 0B 00 00. Values stay far below 2^24, so every fourth byte is
          // zero.
          for (std::uint32_t value = piece * 1000; out.size() < end; value += rng() % 16) {
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
          }
          break;
        // Runs are 1 to 300 bytes long with values 0 to 3. Neighbouring runs can share a value and
        // so merge into a longer one.
        default:
          while (out.size() < end) out.insert(out.end(), 1 + rng() % 300, static_cast<std::uint8_t>(rng() % 4));
      }
      // Saves and runs can overshoot the piece. Trimming here keeps every piece starting on a 64
      // KB boundary.
      out.resize(end);
    }
    out.resize(kSize);
    return out;
  }();
  return data;
}

// Holds a function rather than the data, so the table itself builds nothing; a corpus comes into
// being when its function is first called.
struct Corpus {
  const char* file;
  const Bytes& (*data)();
};

// The inputs of the codec's benchmarks, in the order bench/lzw_vs_compress.sh reports them.
constexpr Corpus kCorpora[] = {
    {"typical_save.bin", &TypicalSave}, {"json_8mb.bin", &Json8MB},    {"json_64mb.bin", &Json64MB},
    {"random_8mb.bin", &Random8MB},     {"mixed_8mb.bin", &MixedData},
};

// With MORVANE_BENCH_DUMP_DIR set, the inputs are written there under their file names, so that
// whole-process runs (bench/lzw_vs_compress.sh) compress exactly what these benchmarks do.
[[maybe_unused]] const bool dumped = [] {
  // Runs during program start, ahead of the benchmarks, and the variable exists only for that
  // effect. The folder must already exist, because ofstream does not create it. Setting the
  // variable builds all the corpora, including the 64 MB one, whichever benchmarks are selected.
  const char* dir = std::getenv("MORVANE_BENCH_DUMP_DIR");
  if (!dir) return false;
  for (const Corpus& corpus : kCorpora) {
    const Bytes& data = corpus.data();
    // Binary mode keeps the bytes untouched on platforms that translate line ends. The stream is a
    // temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(std::string(dir) + "/" + corpus.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  return true;
}();

void Compress(benchmark::State& state, const Bytes& input) {
  std::size_t streamSize = 0;
  for (auto _ : state) {
    auto stream = LZW::Compress(input);
    streamSize = stream->size();
    benchmark::DoNotOptimize(stream);
  }
  // Throughput counts input bytes, not the compressed ones, so it can be compared across corpora
  // and with decompression.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["input"] = static_cast<double>(input.size());
  // Compressed size over input size: 0.25 means a quarter of the original, and above 1 the data
  // grew.
  state.counters["ratio"] = static_cast<double>(streamSize) / static_cast<double>(input.size());
}

// As morvane-save runs it: the stream handed on in pieces, never gathered (here only counted).
void CompressStreamed(benchmark::State& state, const Bytes& input) {
  std::size_t streamSize = 0;
  // The lambda captures nothing, so its total arrives through `context`, which must point to a
  // std::size_t.
  const LZW::Sink count = [](void* context, std::span<const std::uint8_t> piece) {
    *static_cast<std::size_t*>(context) += piece.size();
    return true;
  };
  for (auto _ : state) {
    // The sink only adds, so without this reset the ratio would grow with every iteration.
    streamSize = 0;
    if (!LZW::CompressTo(input, count, &streamSize)) state.SkipWithError("compression failed");
    benchmark::DoNotOptimize(streamSize);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["ratio"] = static_cast<double>(streamSize) / static_cast<double>(input.size());
}

void Decompress(benchmark::State& state, const Bytes& input) {
  // Compressed once before the loop, so only decompression is timed.
  const Bytes stream = *LZW::Compress(input);
  for (auto _ : state) {
    auto data = LZW::Decompress(stream);
    // Compares lengths, not contents, which costs next to nothing inside the timed loop.
    if (!data || data->size() != input.size()) state.SkipWithError("round trip failed");
    benchmark::DoNotOptimize(data);
  }
  // Counts the restored bytes rather than the stream read, matching the figure Compress reports.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["stream"] = static_cast<double>(stream.size());
}

// In each of these wrappers the corpus is fetched as an argument, before the timed loop begins, so
// building it is not measured.
void BM_LzwCompressSave(benchmark::State& state) { Compress(state, TypicalSave()); }
void BM_LzwDecompressSave(benchmark::State& state) { Decompress(state, TypicalSave()); }
void BM_LzwCompressJson8MB(benchmark::State& state) { Compress(state, Json8MB()); }
void BM_LzwDecompressJson8MB(benchmark::State& state) { Decompress(state, Json8MB()); }
void BM_LzwCompressJson64MB(benchmark::State& state) { Compress(state, Json64MB()); }
void BM_LzwDecompressJson64MB(benchmark::State& state) { Decompress(state, Json64MB()); }
void BM_LzwCompressRandom8MB(benchmark::State& state) { Compress(state, Random8MB()); }
void BM_LzwDecompressRandom8MB(benchmark::State& state) { Decompress(state, Random8MB()); }
void BM_LzwCompressMixed8MB(benchmark::State& state) { Compress(state, MixedData()); }
void BM_LzwDecompressMixed8MB(benchmark::State& state) { Decompress(state, MixedData()); }
void BM_LzwCompressStreamedSave(benchmark::State& state) { CompressStreamed(state, TypicalSave()); }
void BM_LzwCompressStreamedJson8MB(benchmark::State& state) { CompressStreamed(state, Json8MB()); }
void BM_LzwCompressStreamedMixed8MB(benchmark::State& state) { CompressStreamed(state, MixedData()); }

}  // namespace

// The unit affects only how times are printed: microseconds for the small save, milliseconds for
// the multi-megabyte inputs.
BENCHMARK(BM_LzwCompressSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzwDecompressSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzwCompressJson8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwDecompressJson8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwCompressJson64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwDecompressJson64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwCompressRandom8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwDecompressRandom8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwCompressMixed8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwDecompressMixed8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwCompressStreamedSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzwCompressStreamedJson8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwCompressStreamedMixed8MB)->Unit(benchmark::kMillisecond);
