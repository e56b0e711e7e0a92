// The save text is read by every other client: the record's key order, the UTF-16LE bytes, the codec's
// stream and standard Base64 must each be exact, and text that is not Base64 must be refused whole.
#include <gtest/gtest.h>

#include "save/Base64.h"
#include "save/LZW.h"
#include "save/SaveText.h"
#include "story/records/Json.h"
#include "tests/save/SaveFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Utf16Le(std::u16string_view text) {
  Bytes out;
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(SaveDataJson, KeysInTheirOrderWithNulls) {
  EXPECT_EQ(
      WriteJson(SaveData{}),
      "{\"state\":null,\"currEvent\":null,\"years\":0,\"letterData\":null,\"startMoney\":0,\"startKarma\":0,"
      "\"endlessRecord\":0,\"finishedGame\":false,\"timestamp\":0,\"id\":0,\"history\":null,\"endPending\":false}");
  SaveData save;
  save.letterData = std::vector<LetterData>{{"a"}, {std::nullopt}};
  save.timestamp = 639021312000000000;
  save.id = -2147483648;
  const std::string json = WriteJson(save);
  EXPECT_NE(json.find("\"letterData\":[{\"descriptionCode\":\"a\"},{\"descriptionCode\":null}]"), std::string::npos);
  EXPECT_NE(json.find("\"timestamp\":639021312000000000,\"id\":-2147483648,\"history\":null,\"endPending\":false}"),
            std::string::npos);
  EXPECT_EQ(WriteJson(*ReadJson<SaveData>(json)), json);
}

TEST(SaveTextFormat, EachStepIsTheStoredForm) {
  const SaveData save = SampleSave(-12, 638400000000000000);
  const std::string json = WriteJson(save);
  const auto text = SaveText::Encode(save);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  const auto stream = Base64::Decode(*text);
  ASSERT_TRUE(stream.has_value());
  const auto utf16 = LZW::Decompress(*stream);
  ASSERT_TRUE(utf16.has_value());
  // Without a byte-order mark, Cyrillic as single UTF-16 units.
  std::u16string expected;
  for (std::size_t i = 0; i < utf16->size(); i += 2)
    expected += static_cast<char16_t>((*utf16)[i] | (*utf16)[i + 1] << 8);
  EXPECT_EQ(expected.substr(0, 10), u"{\"state\":{");
  EXPECT_NE(expected.find(u"\"Игорь\""), std::u16string::npos);
  EXPECT_EQ(SaveText::Utf16LeToUtf8(*utf16), json);
  EXPECT_EQ(WriteJson(*SaveText::Decode(*text)), json);
}

TEST(SaveTextFormat, Utf16LeBothWays) {
  struct Row {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Row rows[] = {
      {"ASCII", "{\"a\":1}", u"{\"a\":1}"},
      {"Cyrillic", "Письмо", u"Письмо"},
      {"three bytes", "€ ✓", u"€ ✓"},
      {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"empty", "", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SaveText::Utf8ToUtf16Le(row.utf8), Utf16Le(row.utf16));
    EXPECT_EQ(SaveText::Utf16LeToUtf8(Utf16Le(row.utf16)), row.utf8);
  }
  // Ill-formed input never stops the save: each bad sequence becomes U+FFFD.
  EXPECT_EQ(SaveText::Utf8ToUtf16Le("a\xFF"
                                    "b\xE2\x82"),
            Utf16Le(u"a\uFFFDb\uFFFD"));
  // An overlong form byte by byte; an encoded surrogate as one sequence.
  EXPECT_EQ(SaveText::Utf8ToUtf16Le("\xC0\xAF\xED\xA0\x80"), Utf16Le(u"\uFFFD\uFFFD\uFFFD"));
  EXPECT_EQ(SaveText::Utf16LeToUtf8(Bytes{0x00, 0xD8, 0x41, 0x00}),
            "\xEF\xBF\xBD"
            "A");
  std::string failure;
  EXPECT_FALSE(SaveText::Utf16LeToUtf8(Bytes{0x41, 0x00, 0x42}, &failure).has_value());
  EXPECT_NE(failure.find("odd"), std::string::npos);
}

TEST(Base64Strict, StandardVectors) {
  const std::pair<const char*, const char*> rows[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : rows) {
    EXPECT_EQ(Base64::Encode(Of(plain)), encoded);
    EXPECT_EQ(Base64::Decode(encoded), Of(plain));
  }
  const Bytes high = {0xFB, 0xFF, 0xBF};
  EXPECT_EQ(Base64::Encode(high), "+/+/");
  Bytes every(256 * 3 + 1);
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i * 7);
  EXPECT_EQ(Base64::Decode(Base64::Encode(every)), every);
  EXPECT_EQ(Base64::Encode(every).find('\n'), std::string::npos) << "no line breaks in long texts";
}

TEST(Base64Strict, RefusesWhatIsNotBase64) {
  const char* rows[] = {
      "Zg=",        // length not a multiple of four
      "Zm9v\n",     // a line break
      " Zm9v",      // a leading blank
      "Zm9v YmFy",  // a blank inside
      "Zm9-",       // the URL alphabet
      "Zg==Zg==",   // padding in the middle
      "Z===",       // three padding characters
      "====",       // padding alone
      "Zh==",       // stray bits before the padding
      "Zm9=",       // stray bits before one padding character
      "Zm\x00v",    // a NUL
      "Приве",      // not ASCII
  };
  for (const char* text : rows) {
    std::string failure;
    EXPECT_FALSE(Base64::Decode(text, &failure).has_value()) << '"' << text << '"';
    EXPECT_NE(failure.find("not Base64"), std::string::npos) << failure;
  }
  EXPECT_FALSE(Base64::Decode(std::string_view("Zm\0v", 4)).has_value());
}

}  // namespace
