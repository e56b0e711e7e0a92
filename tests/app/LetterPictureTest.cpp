// The letter's picture as the headless program makes it: the game scene's letter screen, a name typed
// into its field, the share control pressed, and the PNG in the cache folder decoded again: the typed
// name's line has ink on it where the paper below the letter has none.
#if MORVANE_HAS_SDL
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "app/desktop/SdlOffscreenRenderer.h"
#include "platform/services/FixedPaths.h"
#include "platform/services/MemoryFiles.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Screen.h"
#include "tests/scenes/GameSceneFixture.h"

namespace {

class LetterPictureTest : public GameSceneFixture {
 protected:
  LetterPictureTest() {
    Screen::Reset();
    Services::InstallPictures(std::make_shared<SdlOffscreenRenderer>());
    services.resources().AddText("RU/letter", R"({"first": ["l_open"], "second": ["l_mid"], "last": ["l_close"]})");
    services.resources().AddText("Localizations/en", R"({
      "l_open": "Name,\n\n", "l_mid": "", "l_close": "Yours.", "first": "Ivan", "last": "Sidorov",
      "share_text": "I wrote home.", "letter": "Letter home", "close": "Close", "continue": "Continue",
      "share": "Share"
    })");
    services.settings().Set("store.host", std::string("https://store.test"));
  }

  // The number of dark pixels in the rows `top` to `top + height` (counted from the top) and the columns
  // `left` to `right`.
  static int Ink(SDL_Surface* picture, int left, int right, int top, int height) {
    int ink = 0;
    SDL_LockSurface(picture);
    for (int y = top; y < top + height && y < picture->h; ++y) {
      const auto* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
      for (int x = left; x < right && x < picture->w; ++x) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(row[x], picture->format, &r, &g, &b);
        if (r + g + b < 3 * 110) ++ink;
      }
    }
    SDL_UnlockSurface(picture);
    return ink;
  }
};

TEST_F(LetterPictureTest, TheSharedPictureShowsTheTypedName) {
  Open();
  ASSERT_TRUE(PanelBack());
  ASSERT_TRUE(Press(ControlName::LETTER_OPEN));
  ASSERT_TRUE(WaitFor([] { return EventSystem::focused() != nullptr; }));
  InputField* field = EventSystem::focused();
  field->InsertText("Mashenka");
  field->SendKey(InputField::Key::Enter);
  ASSERT_TRUE(Press(ControlName::LETTER_SHARE));

  const auto png = services.files().ReadAllBytes(services.paths().temporaryCachePath() + "/letter.png");
  ASSERT_TRUE(png) << "no picture written";
  ASSERT_EQ(services.app().shares.size(), 1u);
  EXPECT_EQ(services.app().shares[0].imagePath, services.paths().temporaryCachePath() + "/letter.png");
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png->data(), static_cast<int>(png->size())), 1);
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->w, Screen::width());
  EXPECT_EQ(picture->h, Screen::height());

  // The letter starts with the name under the picture's top margin, at its left.
  const float scale = static_cast<float>(picture->h) / Screen::kCanvasHeight;
  const int left = static_cast<int>(70 * scale), right = static_cast<int>(600 * scale);
  const int line = static_cast<int>(60 * scale);
  EXPECT_GT(Ink(picture, left, right, static_cast<int>(115 * scale), line), 100) << "the name's line is blank";
  EXPECT_EQ(Ink(picture, left, right, static_cast<int>(1200 * scale), line), 0) << "ink where the paper is empty";
  SDL_FreeSurface(picture);
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

}  // namespace
#endif
