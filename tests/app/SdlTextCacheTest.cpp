// Line breaking and measuring with the real font: lines fit their width, words stay whole where they
// can, Cyrillic is never cut inside a character, and the measurer agrees with the layout.
#if MORVANE_HAS_SDL
#include <gtest/gtest.h>

#include "app/desktop/SdlTextCache.h"

namespace {

class SdlTextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = SdlTextCache::Open();
    ASSERT_NE(cache, nullptr) << "DejaVu Sans is missing (fonts-dejavu-core)";
  }
  std::unique_ptr<SdlTextCache> cache;
};

bool StartsCharacter(std::string_view text, size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

TEST_F(SdlTextCacheTest, WrappedLinesFitAndKeepEveryWord) {
  struct Case {
    const char* text;
    float wrap;
  };
  const Case cases[] = {
      {"The cell holds four; the window is under the ceiling.", 300},
      {"Камера на четверых, окно под потолком. Сосед молчит.", 260},
      {"Смешанный text: Morvane и Морване", 200},
      {"Первая строка\nвторая строка, которая длиннее ширины", 240},
      {"Оченьдлинноесловобезединогопробела", 150},
      {"a  b   c", 20},
      {"\xff\xfe не UTF-8 \xc3 bytes\x80\x80 here", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string_view text = c.text;
    const SdlTextCache::Layout& layout = cache->Lay(text, 32, c.wrap);
    ASSERT_FALSE(layout.lines.empty());
    std::string rebuilt;
    size_t last = 0;
    for (const SdlTextCache::Line& line : layout.lines) {
      EXPECT_TRUE(StartsCharacter(text, line.begin));
      EXPECT_TRUE(StartsCharacter(text, line.end));
      EXPECT_GE(line.begin, last);
      const std::string_view shown = text.substr(line.begin, line.end - line.begin);
      // Only a single character may be wider than the line.
      if (shown.size() > 4) {
        EXPECT_LE(line.width, c.wrap + 0.01f) << shown;
      }
      EXPECT_NEAR(line.width, cache->Width(shown, 32), 0.01f);
      rebuilt.append(shown);
      last = line.end;
    }
    // Every non-space character is shown once, in order.
    std::string expected(text);
    std::erase_if(expected, [](char ch) { return ch == ' ' || ch == '\n'; });
    std::erase_if(rebuilt, [](char ch) { return ch == ' ' || ch == '\n'; });
    EXPECT_EQ(rebuilt, expected);
  }
}

TEST_F(SdlTextCacheTest, BreaksOnlyAtSpacesWhenWordsFit) {
  const std::string_view text = "one two three four five six seven";
  const SdlTextCache::Layout& layout = cache->Lay(text, 32, 200);
  ASSERT_GT(layout.lines.size(), 1u);
  for (const SdlTextCache::Line& line : layout.lines) {
    EXPECT_TRUE(line.begin == 0 || text[line.begin - 1] == ' ');
    EXPECT_TRUE(line.end == text.size() || text[line.end] == ' ');
  }
}

TEST_F(SdlTextCacheTest, MeasureAgreesWithTheLayout) {
  const std::string_view text = "Сосед молчит и смотрит в стену.\nThe end.";
  const SdlTextCache::Layout& wrapped = cache->Lay(text, 40, 300);
  const Vector2 size = cache->Measure(text, 40, 300);
  EXPECT_FLOAT_EQ(size.y, wrapped.lineHeight * static_cast<float>(wrapped.lines.size()));
  EXPECT_GT(wrapped.lineHeight, 40.0f);
  EXPECT_LT(wrapped.lineHeight, 60.0f);

  // Unwrapped: one line per paragraph, the widest decides the width.
  const SdlTextCache::Layout& single = cache->Lay(text, 40, 0);
  ASSERT_EQ(single.lines.size(), 2u);
  EXPECT_FLOAT_EQ(cache->Measure(text, 40, 0).x, single.lines[0].width);
  // Twice the size is about twice as wide.
  EXPECT_NEAR(cache->Width("Морване", 80), 2 * cache->Width("Морване", 40), 3.0f);

  EXPECT_EQ(cache->Measure("", 40, 300), Vector2(0, 0));
  EXPECT_EQ(cache->Measure("text", 0, 300), Vector2(0, 0));
}

TEST(SdlTextCacheOpen, NoFontFolderMeansNoCache) { EXPECT_EQ(SdlTextCache::Open("/nonexistent-fonts"), nullptr); }

}  // namespace
#endif
