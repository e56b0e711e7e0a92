// The LZW stream is the stored save that other clients read and write: these tests hold its exact bytes
// against the worked examples, a plain second encoder (PlainLzw.h) and stored digests, and check that
// damaged streams are refused.
#include "save/LZW.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/save/PlainLzw.h"

namespace {

using Bytes = LZW::Bytes;
using Codes = PlainLzw::Codes;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Utf16Le(std::u16string_view text) {
  Bytes out;
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

Bytes Random(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& byte : out) byte = static_cast<std::uint8_t>(rng());
  return out;
}

// A save-like text: JSON of a state with Russian and English texts, as the save manager hands it over.
Bytes SaveLikeText(int events) {
  std::u16string json = u"{\"state\":{\"id\":\"p-1842\",\"money\":320,\"karma\":15,\"firstNameCode\":\"Игорь\",";
  json +=
      u"\"lastNameCode\":\"Sokolov\",\"status\":\"alive\",\"variables\":{\"debt\":0,\"informer\":1}},\"letterData\":[";
  for (int i = 0; i < events; ++i) {
    if (i) json += u",";
    json += u"{\"descriptionCode\":\"Письмо " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
            u": мама, я жив. The guard took my bread again.\"}";
  }
  json += u"],\"years\":3,\"finishedGame\":false,\"timestamp\":638412345678901234,\"id\":-1203}";
  return Utf16Le(json);
}

Codes PlainCodes(const Bytes& in) { return PlainLzw::Encode(in); }
Bytes Pack(const Codes& codes) { return PlainLzw::Pack(codes); }

// The length of a stream cut right after the byte that holds the end code's last bit.
std::size_t LengthThroughEndCode(std::size_t codeCount) { return (14 * (codeCount - 1) - 1) / 8 + 1; }

struct Sample {
  const char* name;
  Bytes input;
};

std::vector<Sample> Samples() {
  Bytes everyByte;
  for (int round = 0; round < 4; ++round) {
    for (int value = 0; value < 256; ++value) everyByte.push_back(static_cast<std::uint8_t>(value));
  }
  return {
      {"one byte", Text("A")},
      {"two bytes", Text("AB")},
      {"three bytes", Text("ABA")},
      {"four bytes", Text("ABAB")},
      {"every byte value", everyByte},
      {"save text", SaveLikeText(40)},
      {"long run of one byte", Bytes(100000, 0x20)},
      // Long and varied enough that the dictionary fills and both sides go on with it unchanged.
      {"random, dictionary full", Random(200000, 7)},
      {"text after a full dictionary",
       [] {
         Bytes mixed = Random(60000, 11);
         Bytes text = SaveLikeText(200);
         mixed.insert(mixed.end(), text.begin(), text.end());
         return mixed;
       }()},
  };
}

TEST(LZWFormat, WorkedExamplesComeOutByteForByte) {
  struct Row {
    Bytes input;
    Codes codes;
    Bytes stream;
  };
  const std::vector<Row> rows = {
      {Text("abc"), {97, 98, 99, 16383, 0}, {0x01, 0x84, 0x06, 0x20, 0x18, 0xFF, 0xFF, 0x00}},
      {Text("aaaa"), {97, 256, 97, 16383, 0}, {0x01, 0x84, 0x10, 0x00, 0x18, 0x7F, 0xFF, 0x00}},
      // A single byte: the byte, the end code and the code 0, 42 bits in 5 bytes.
      {Text("A"), {65, 16383, 0}, {0x01, 0x07, 0xFF, 0xF0, 0x00}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.input.begin(), row.input.end()));
    EXPECT_EQ(PlainCodes(row.input), row.codes);
    EXPECT_EQ(Pack(row.codes), row.stream);
    EXPECT_EQ(LZW::Compress(row.input), row.stream);
    EXPECT_EQ(LZW::Decompress(row.stream), row.input);
  }
}

TEST(LZWFormat, MatchesAPlainEncoderAndRoundTrips) {
  for (const auto& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    const Codes codes = PlainCodes(sample.input);
    const auto stream = LZW::Compress(sample.input);
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(stream->size(), 14 * codes.size() / 8);
    EXPECT_TRUE(*stream == Pack(codes)) << "stream differs from the plain encoder's";
    const auto back = LZW::Decompress(*stream);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == sample.input) << "round trip changed the data";
  }
}

// FNV-1a over the stream: enough to notice any change of a byte.
std::uint64_t Digest(const Bytes& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

// Inputs large enough that the dictionary fills and long strings form, built the same way on every
// machine (std::mt19937's sequence is fixed; nothing here depends on a library's distributions).
Bytes LongSaveText() {
  Bytes out;
  for (int part = 0; out.size() < (600u << 10); ++part) {
    const Bytes piece = SaveLikeText(10 + part % 23);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

Bytes FewSymbols(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) out.insert(out.end(), 1 + rng() % 40, static_cast<std::uint8_t>(rng() % 4));
  out.resize(size);
  return out;
}

Bytes MixedPieces() {
  std::mt19937 rng(99);
  Bytes out;
  for (std::uint32_t piece = 0; piece < 24; ++piece) {
    const std::size_t end = out.size() + (40u << 10);
    while (out.size() < end) {
      switch (piece % 4) {
        case 0: {
          const Bytes text = SaveLikeText(3 + static_cast<int>(rng() % 7));
          out.insert(out.end(), text.begin(), text.end());
          break;
        }
        case 1:
          out.push_back(static_cast<std::uint8_t>(rng()));
          break;
        case 2:
          for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>((out.size() * 7) >> (8 * b)));
          break;
        default: {
          const Bytes run = FewSymbols(1 + rng() % 500, rng());
          out.insert(out.end(), run.begin(), run.end());
        }
      }
    }
    out.resize(end);
  }
  return out;
}

// The stored save format does not change: these streams were made by the encoder that wrote the saves
// players hold, and every later encoder has to reproduce them bit for bit.
TEST(LZWFormat, StreamsOfLongInputsMatchTheirStoredDigestsAndRoundTrip) {
  struct Row {
    const char* name;
    Bytes input;
    std::size_t streamSize;
    std::uint64_t digest;
  };
  const std::vector<Row> rows = {
      {"UTF-16LE save text, 600 KB", LongSaveText(), 33642, 0x3567276861CEB62Au},
      {"random bytes, 300 KB", Random(300u << 10, 2024), 444097, 0x32765438E7C4819Du},
      {"four symbols in runs, 1 MB", FewSymbols(1u << 20, 5), 52003, 0xC0EAC4E526B63539u},
      {"text, random, counters and runs by turns", MixedPieces(), 1173383, 0xB7E1D7D0E4CAF19Bu},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto stream = LZW::Compress(row.input);
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(stream->size(), row.streamSize);
    EXPECT_EQ(Digest(*stream), row.digest) << std::hex << "0x" << Digest(*stream);
    EXPECT_TRUE(LZW::Decompress(*stream) == row.input) << "round trip changed the data";
  }
}

TEST(LZWEmpty, EmptyDataIsTheEmptyStreamBothWays) {
  EXPECT_EQ(LZW::Compress({}), Bytes{});
  EXPECT_EQ(LZW::Decompress({}), Bytes{});
  // Streams that begin with the end code hold no data, whatever follows it.
  EXPECT_EQ(LZW::Decompress(Pack({16383, 0})), Bytes{});
  EXPECT_EQ(LZW::Decompress(Pack({16383, 16383, 0})), Bytes{});
}

TEST(LZWDamaged, StreamCutRightAfterTheEndCodeStillDecodes) {
  for (const auto& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    Bytes stream = *LZW::Compress(sample.input);
    stream.resize(LengthThroughEndCode(PlainCodes(sample.input).size()));
    EXPECT_TRUE(LZW::Decompress(stream) == sample.input);
    // Whatever follows the end code is not read.
    stream.insert(stream.end(), {0x12, 0x34, 0x56, 0x78, 0x9A});
    EXPECT_TRUE(LZW::Decompress(stream) == sample.input);
  }
}

TEST(LZWDamaged, EveryEarlierCutIsRefusedNotShortened) {
  const Bytes input = SaveLikeText(5);
  const Bytes stream = *LZW::Compress(input);
  const std::size_t whole = LengthThroughEndCode(PlainCodes(input).size());
  for (std::size_t cut = 1; cut < whole; ++cut) {
    std::string failure;
    const auto result = LZW::Decompress(std::span(stream.data(), cut), &failure);
    ASSERT_FALSE(result.has_value()) << "cut at " << cut << " of " << whole;
    EXPECT_EQ(failure, "the stream ends before its end code");
  }
}

TEST(LZWDamaged, CodesBeyondTheDictionaryAreRefused) {
  struct Row {
    const char* name;
    Codes codes;
    std::optional<Bytes> expected;
  };
  const std::vector<Row> rows = {
      {"repeat entry, the encoder's newest", {97, 256, 257, 16383, 0}, Text("aaaaaa")},
      {"first code is not a byte", {300, 97, 16383, 0}, std::nullopt},
      {"first code is the last entry", {16382, 16383, 0}, std::nullopt},
      {"one past the newest entry", {97, 257, 16383, 0}, std::nullopt},
      {"far past the newest entry", {97, 98, 99, 9000, 16383, 0}, std::nullopt},
      // Would follow entries that were never made; left unchecked such a chain can loop.
      {"chain through unmade entries", {97, 97, 16382, 16382, 16382, 16383, 0}, std::nullopt},
      // Taken as a repeat entry, 257 would become (257, a): a prefix cycle that the decode stack's guard
      // would have to stop. Refused before any entry is made from it.
      {"prefix cycle", {97, 257, 256, 257, 16383, 0}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string failure;
    const auto result = LZW::Decompress(Pack(row.codes), &failure);
    EXPECT_EQ(result, row.expected);
    if (!row.expected) {
      EXPECT_NE(failure.find("is not in the dictionary"), std::string::npos) << failure;
    }
  }
}

TEST(LZWDamaged, RandomBytesGiveNullOrDataNeverACrash) {
  std::mt19937 rng(1234);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes garbage = Random(rng() % 300, rng());
    std::string failure;
    const auto result = LZW::Decompress(garbage, &failure);
    if (!result) {
      ++refused;
      EXPECT_FALSE(failure.empty());
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(LZWThreads, ConcurrentCallsDoNotDisturbEachOther) {
  struct Job {
    Bytes input;
    Bytes stream;
  };
  std::vector<Job> jobs;
  for (std::uint32_t i = 0; i < 8; ++i) {
    Bytes input = i % 2 ? Random(30000 + 5000 * i, i) : SaveLikeText(20 + 30 * static_cast<int>(i));
    Bytes stream = Pack(PlainCodes(input));
    jobs.push_back({std::move(input), std::move(stream)});
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < jobs.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        const Job& job = jobs[(t + static_cast<std::size_t>(round)) % jobs.size()];
        if (LZW::Compress(job.input) != job.stream) ++wrong;
        if (LZW::Decompress(job.stream) != job.input) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
