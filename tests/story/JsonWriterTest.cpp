// The writer's output goes to the server and into saves, so it must be valid JSON whatever the
// texts hold, and its numbers must read back exactly.
#include "platform/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "story/records/Json.h"
#include "story/records/Records.h"

namespace {

std::string Quoted(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

TEST(JsonWriter, EscapesWhatJsonRequiresAndPassesUtf8Through) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain text / slash", R"("plain text / slash")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\path)", R"("C:\\path")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"a\0b"s, R"("a\u0000b")"},
      {"\x7f", "\"\x7f\""},
      {"Ровень", R"("Ровень")"},
      {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\"\xF0\x9F\x98\x80 \xE2\x82\xAC\""},  // 4- and 3-byte forms
      {"\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},                            // U+10FFFF, the last one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted(c.text), c.json) << c.json;
    EXPECT_EQ(nlohmann::json::parse(c.json).get<std::string>(), c.text) << c.json;
  }
}

TEST(JsonWriter, ReplacesIllFormedUtf8WithReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* what;
    std::string text;
    std::string json;
  } cases[] = {
      {"stray trailing byte", "a\x80z", "\"a" + r + "z\""},
      {"byte never used", "\xFF", "\"" + r + "\""},
      {"cut at the end", "ab\xC3", "\"ab" + r + "\""},
      {"cut before ASCII", "\xC3(", "\"" + r + "(\""},
      {"three-byte form cut short", "\xE2\x82x", "\"" + r + "x\""},
      {"four-byte form cut at the end", "\xF0\x9F\x98", "\"" + r + "\""},
      {"overlong slash", "\xC0\xAF", "\"" + r + r + "\""},
      {"overlong three-byte", "\xE0\x80\xAF", "\"" + r + r + r + "\""},
      {"surrogate", "\xED\xA0\x80", "\"" + r + r + r + "\""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},
      {"valid after invalid", "\x80\xD0\x96", "\"" + r + "\xD0\x96\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted(c.text), c.json) << c.what;
  }
}

// Whatever bytes a text holds, the written string parses; valid UTF-8 comes back unchanged.
TEST(JsonWriter, AnyBytesGiveValidJson) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> length(0, 24);
  // Mostly bytes that matter: controls, quotes, backslash, UTF-8 leads and trailing bytes.
  const std::string alphabet =
      std::string("\x00\x01\x1f\"\\az\x7f", 9) +
      "\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xe1\xec\xed\xee\xef\xf0\xf1\xf3\xf4\xf5\xff";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int n = 0; n < 20000; ++n) {
    std::string text(length(random), '\0');
    for (char& c : text) c = alphabet[pick(random)];
    const std::string json = Quoted(text);
    std::string decoded;
    ASSERT_NO_THROW(decoded = nlohmann::json::parse(json).get<std::string>()) << json;
    // nlohmann refuses ill-formed UTF-8 in its input, so a text it reads as given is well formed.
    bool wellFormed = true;
    try {
      (void)nlohmann::json(text).dump();
    } catch (const nlohmann::json::type_error&) {
      wellFormed = false;
    }
    if (wellFormed) {
      EXPECT_EQ(decoded, text);
    }
  }
}

TEST(JsonWriter, StructureIsCompact) {
  JsonWriter writer;
  writer.BeginObject();
  writer.Key("a");
  writer.BeginArray();
  writer.Int(1);
  writer.BeginArray();
  writer.EndArray();
  writer.BeginObject();
  writer.EndObject();
  writer.Bool(false);
  writer.EndArray();
  writer.Key("b\n");
  writer.BeginObject();
  writer.Key("c");
  writer.Null();
  writer.EndObject();
  writer.EndObject();
  EXPECT_EQ(writer.Take(), R"({"a":[1,[],{},false],"b\n":{"c":null}})");
}

// Texts far beyond the writer's first buffer, in the worst case of escaping, inside a record.
TEST(JsonWriter, LongTextsGrowTheBuffer) {
  const std::string controls(50000, '\x01');
  const std::string cyrillic = [] {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "Ж";
    return text;
  }();
  const std::string json = WriteJson(Crime{.id = 1, .nameCode = controls, .descriptionCode = cyrillic});
  const auto parsed = nlohmann::json::parse(json);
  EXPECT_EQ(parsed["nameCode"], controls);
  EXPECT_EQ(parsed["descriptionCode"], cyrillic);
  EXPECT_TRUE(parsed["category"].is_null());
}

TEST(JsonWriter, IntegersAreExact) {
  JsonWriter writer(std::string("prefix "));
  writer.BeginArray();
  writer.Int(std::numeric_limits<std::int64_t>::min());
  writer.Int(std::numeric_limits<std::int64_t>::max());
  writer.Int(9007199254740993);
  writer.Uint(std::numeric_limits<std::uint64_t>::max());
  writer.EndArray();
  EXPECT_EQ(writer.Take(), "prefix [-9223372036854775808,9223372036854775807,9007199254740993,18446744073709551615]");
}

// A record with floating point and unsigned fields, as later records may have.
struct Measures {
  double ratio = 0;
  float speed = 0;
  std::uint64_t total = 0;

  MORVANE_FIELDS(Measures, ratio, speed, total)
};

TEST(JsonWriter, FloatingPointReadsBackBitForBit) {
  const double doubles[] = {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, -0.0, 1e21, 123456789.125, 2.5e-8, -7.0};
  // 7.038531e-26 is a float whose shortest text rounds twice (through a double) onto its neighbour.
  const float floats[] = {0.1f,   1.0f / 3, 1e-45f, 3.4028235e38f, 16777216.0f,  3.4e-38f,
                          -2.75f, 1e10f,    0.3f,   -0.0f,         7.038531e-26f};
  for (double d : doubles) {
    for (float f : floats) {
      const std::string json = WriteJson(Measures{d, f, std::numeric_limits<std::uint64_t>::max()});
      auto back = ReadJson<Measures>(json);
      ASSERT_TRUE(back) << back.Error();
      EXPECT_EQ(std::bit_cast<std::uint64_t>(back->ratio), std::bit_cast<std::uint64_t>(d)) << json;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back->speed), std::bit_cast<std::uint32_t>(f)) << json;
      EXPECT_EQ(back->total, std::numeric_limits<std::uint64_t>::max());
    }
  }
  EXPECT_EQ(WriteJson(Measures{0.1, 0.1f, 0}), R"({"ratio":0.1,"speed":0.1,"total":0})");  // shortest form
}

TEST(JsonWriter, NonFiniteNumbersBecomeNull) {
  EXPECT_EQ(WriteJson(Measures{std::nan(""), std::numeric_limits<float>::infinity(), 1}),
            R"({"ratio":null,"speed":null,"total":1})");
}

// A holder of a record and its text serves the record itself only when the text gives it back.
TEST(JsonWriter, TellsWhetherTheTextReadsBackAsTheRecord) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::function<void(State&)> change;
    bool same;
  } cases[] = {
      {"plain fields", [](State& s) { s.money = -5; }, true},
      {"escapes, Cyrillic and a NUL", [](State& s) { s.nickName = "\"Ровень\"\n\x01a\0b"s; }, true},
      {"an item's ill-formed text", [](State& s) { s.inventory->front().nameCode = "soap\xC3"; }, false},
      {"an ill-formed variable name", [](State& s) { s.variables = TextMap<std::int32_t>{{{"v\x80", 1}}}; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    State state;
    state.inventory = std::vector<Item>{Item{}};
    c.change(state);
    bool same = !c.same;
    const std::string text = WriteJson(state, same);
    EXPECT_EQ(same, c.same);
    auto back = ReadJson<State>(text);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(*back == state, c.same);
  }
  for (const Measures& measures : {Measures{std::nan(""), 1, 1}, Measures{1, -std::numeric_limits<float>::infinity(), 1}}) {
    bool same = true;
    WriteJson(measures, same);
    EXPECT_FALSE(same) << "a number written as null";
  }
  JsonWriter writer;
  writer.String("\xFF");
  EXPECT_FALSE(writer.Lossless());
  writer.Take();
  writer.String("ok");
  EXPECT_TRUE(writer.Lossless()) << "a new text starts afresh";
}

}  // namespace
