// SDL events turned into widget input: touches (several at once, dragging a slider), keys to the
// focused field, Enter with no field asking to skip the typing, and touch-made mouse events ignored.
#if MORVANE_HAS_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/UiDemo.h"
#include "app/desktop/SdlInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "presentation/TypingSkip.h"
#include "tests/support/EngineFixture.h"

namespace {

class SdlInputTest : public EngineFixture {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);
    BuildUiDemo(demo);
    Frames(1);
  }
  void TearDown() override {
    Screen::Reset();
    EventSystem::Reset();
  }

  // A finger event at a canvas point (fingers report fractions of the window, y downwards).
  bool Finger(Uint32 type, SDL_FingerID finger, Vector2 canvasPoint) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = canvasPoint.x / Screen::kCanvasWidth;
    event.tfinger.y = 1 - canvasPoint.y / Screen::kCanvasHeight;
    return input.Handle(event);
  }
  bool Key(SDL_Keycode code, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.keysym.mod = mod;
    return input.Handle(event);
  }
  bool Typed(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return input.Handle(event);
  }

  UiDemo demo;
  SdlInput input{nullptr};
};

TEST_F(SdlInputTest, FingerTapPressesAndFingerDragMovesTheSlider) {
  EXPECT_TRUE(Finger(SDL_FINGERDOWN, 77, {300, 900}));
  EXPECT_TRUE(Finger(SDL_FINGERUP, 77, {300, 900}));
  EXPECT_EQ(demo.clicks, 1);

  // The slider bar runs from x 140 to 940 at y 680; a second finger holds the play button meanwhile.
  EXPECT_TRUE(Finger(SDL_FINGERDOWN, 5, {300, 900}));
  Finger(SDL_FINGERDOWN, 9, {200, 680});
  for (float x = 200; x <= 740; x += 60) Finger(SDL_FINGERMOTION, 9, {x, 680});
  Finger(SDL_FINGERUP, 9, {740, 680});
  EXPECT_NEAR(demo.slider->value(), 0.75f, 0.02f);
  Finger(SDL_FINGERUP, 5, {300, 900});
  EXPECT_EQ(demo.clicks, 2);
}

TEST_F(SdlInputTest, MouseEventsMadeFromTouchesAreLeftOut) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.which = SDL_TOUCH_MOUSEID;
  event.button.button = SDL_BUTTON_LEFT;
  EXPECT_FALSE(input.Handle(event));
}

TEST_F(SdlInputTest, KeysGoToTheFocusedFieldAndEnterElseSkipsTyping) {
  const long long skips = TypingSkip::requests();
  Key(SDLK_RETURN);
  Key(SDLK_SPACE);
  EXPECT_EQ(TypingSkip::requests(), skips + 2);
  // Typed text without a focused field goes nowhere.
  Typed("x");
  EXPECT_EQ(demo.input->text(), "");

  demo.input->ActivateInputField();
  Typed("Мам");
  Typed("а!");
  Key(SDLK_BACKSPACE);
  Key(SDLK_HOME);
  Typed("«");
  Key(SDLK_END);
  Typed("»");
  EXPECT_EQ(demo.input->text(), "«Мама»");
  Key(SDLK_RETURN);
  EXPECT_FALSE(demo.input->isFocused());
  // Enter that ends an edit is not a skip.
  EXPECT_EQ(TypingSkip::requests(), skips + 2);

  demo.input->ActivateInputField();
  Typed("xyz");
  Key(SDLK_ESCAPE);
  EXPECT_EQ(demo.input->text(), "«Мама»");
}

}  // namespace
#endif
