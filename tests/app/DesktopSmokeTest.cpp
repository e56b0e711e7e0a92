// The desktop front-end in a real window on a private X server: it draws the demo tree, takes mouse
// clicks and typed text through the SDL event queue, and saves a screenshot that is not blank.
#if MORVANE_HAS_SDL
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "XvfbServer.h"
#include "app/FrontEnd.h"
#include "app/UiDemo.h"
#include "platform/services/IPrefs.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "scenes/ControlNames.h"
#include "scenes/KeyCommands.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchDir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The X libraries that SDL loads and unloads again keep a few small blocks to the end, which the leak
// checker reports from modules already gone and cannot be told to suppress by name. The window tests
// leave them out; the off-screen renderer tests check the front-end's own code for leaks.
struct WindowLibrariesLeakScope {
#if defined(__SANITIZE_ADDRESS__)
  WindowLibrariesLeakScope() { __lsan_disable(); }
  ~WindowLibrariesLeakScope() { __lsan_enable(); }
#endif
};

class DesktopSmokeTest : public EngineFixture {
 protected:
  void SetUp() override {
    if (XvfbServer::Shared().display().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap adds it)";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void TearDown() override {
    Screen::Reset();
    EventSystem::Reset();
  }

  // A click at a canvas point, as SDL reports it in window coordinates (the window is 540 x 960).
  static void PushClick(Vector2 canvasPoint) {
    const int x = static_cast<int>(canvasPoint.x / 2),
              y = static_cast<int>((Screen::kCanvasHeight - canvasPoint.y) / 2);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.which = 0;
      event.button.x = x;
      event.button.y = y;
      SDL_PushEvent(&event);
    }
  }
  static void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    SDL_PushEvent(&event);
  }

  WindowLibrariesLeakScope leaks;
  UiDemo demo;
};

TEST_F(DesktopSmokeTest, DrawsTakesInputAndSavesAScreenshot) {
  const ScratchDir dir;
  const std::string path = dir / "desktop-smoke.png";
  RunOptions options;
  options.screenshotPath = path;
  options.screenshotFrames = 6;
  std::unique_ptr<IFrontEnd> frontEnd = MakeDesktopFrontEnd(options);
  ASSERT_NE(frontEnd, nullptr) << "the window did not open on " << XvfbServer::Shared().display();
  BuildUiDemo(demo);

  PushClick({300, 900});  // the play button
  PushClick({540, 440});  // the name field
  PushText("Мама");
  EXPECT_EQ(frontEnd->Run(engine), 0);
  frontEnd.reset();

  EXPECT_EQ(demo.clicks, 1);
  EXPECT_EQ(demo.input->text(), "Мама");
  EXPECT_TRUE(demo.input->isFocused());

  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(shot);
  ASSERT_NE(pixels, nullptr);
  std::set<Uint32> colours;
  for (int y = 0; y < pixels->h; y += 2) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
    for (int x = 0; x < pixels->w; x += 2) colours.insert(row[x] & 0xFFFFFF);
  }
  const int width = pixels->w, height = pixels->h;
  SDL_FreeSurface(pixels);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  // Not blank: backgrounds, panels, pictures and anti-aliased texts make many colours.
  EXPECT_GT(colours.size(), 50u);
}

// Records what the application hears of pauses and quitting.
class Lifecycle : public Component {
 public:
  std::vector<bool> pauses;
  int quits = 0;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void OnApplicationQuit() override { ++quits; }
};

TEST_F(DesktopSmokeTest, FocusLossPausesAndClosingTheWindowQuits) {
  RunOptions options;
  std::unique_ptr<IFrontEnd> frontEnd = MakeDesktopFrontEnd(options);
  ASSERT_NE(frontEnd, nullptr);
  auto* lifecycle = GameObject::Create("Lifecycle")->AddComponent<Lifecycle>();
  // The window's own first events (shown, exposed, focus) are dropped so only ours are heard.
  for (int i = 0; i < 5; ++i) {
    SDL_Delay(20);
    SDL_PumpEvents();
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (Uint8 change : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED}) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = change;
    SDL_PushEvent(&event);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // No screenshot asked for: only the close ends the run.
  EXPECT_EQ(frontEnd->Run(engine), 0);
  EXPECT_TRUE(engine.quitRequested());
  ASSERT_GE(lifecycle->pauses.size(), 3u);
  EXPECT_EQ(std::vector<bool>(lifecycle->pauses.begin(), lifecycle->pauses.begin() + 3),
            (std::vector<bool>{true, false, true}));
  EXPECT_EQ(lifecycle->quits, 1);
}

TEST_F(DesktopSmokeTest, KeysChooseTheNthVariantGoOnAndCloseTheWindowOnTop) {
  RunOptions options;
  const ScratchDir dir;
  options.screenshotPath = dir / "desktop-keys.png";
  options.screenshotFrames = 8;
  std::unique_ptr<IFrontEnd> frontEnd = MakeDesktopFrontEnd(options);
  ASSERT_NE(frontEnd, nullptr);
  GameObject* root = GameObject::Create("Keys");
  root->AddComponent<Canvas>();
  RectTransform::Ensure(root)->Stretch();
  std::map<std::string, int> pressed;
  const auto button = [&](const char* name, float y) {
    GameObject* object = GameObject::Create(name, root);
    RectTransform* place = RectTransform::Ensure(object);
    place->anchoredPosition = {0, y};
    place->sizeDelta = {700, 140};
    object->AddComponent<Image>();
    object->AddComponent<Button>()->onClick.Add([&pressed, name] { ++pressed[name]; });
    auto* label = GameObject::Create("Label", object)->AddComponent<Text>();
    RectTransform::Ensure(label->gameObject())->Stretch();
    label->text = name;
  };
  for (int i = 0; i < 3; ++i) button(ControlName::VARIANTS[static_cast<size_t>(i)], 500 - 200.0f * i);
  button(ControlName::CONSEQUENCES_CONTINUE, -300);
  button(ControlName::CLOSE_HISTORY, -600);
  KeyCommands::AddHints(root);
  for (int i = 0; i < 5; ++i) {
    SDL_Delay(20);
    SDL_PumpEvents();
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (SDL_Keycode key : {SDLK_2, SDLK_KP_3, SDLK_7, SDLK_RETURN, SDLK_ESCAPE}) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }
  EXPECT_EQ(frontEnd->Run(engine), 0);
  frontEnd.reset();
  EXPECT_EQ(pressed[ControlName::VARIANTS[0]], 0);
  EXPECT_EQ(pressed[ControlName::VARIANTS[1]], 1) << "2 chooses the second variant";
  EXPECT_EQ(pressed[ControlName::VARIANTS[2]], 1) << "so does the keypad's 3 the third";
  EXPECT_EQ(pressed[ControlName::CONSEQUENCES_CONTINUE], 1) << "Enter goes on";
  EXPECT_EQ(pressed[ControlName::CLOSE_HISTORY], 1) << "Esc closes the window on top";
  // The keyboard was used last: the buttons show their keys.
  EXPECT_TRUE(KeyCommands::KeyboardInUse());
  auto* hint = root->FindDescendant(ControlName::VARIANTS[1])->FindDescendant<Text>("KeyHint");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text, "2");
  EXPECT_TRUE(hint->enabled());
}

TEST_F(DesktopSmokeTest, TheWindowComesBackWhereItWasLeftNoSmallerThanReadableAndOnADisplay) {
  struct Case {
    const char* name;
    SDL_Rect stored;
    SDL_Rect kept;  // x < 0: anywhere on the display
  };
  const Case cases[] = {
      {"where it was left", {120, 60, 600, 900}, {120, 60, 600, 900}},
      {"too small to read", {120, 60, 300, 500}, {120, 60, 450, 800}},
      {"off every display", {9000, 9000, 600, 900}, {-1, -1, 600, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedServices services;
    IPrefs& prefs = Services::Prefs();
    prefs.SetInt("windowX", c.stored.x);
    prefs.SetInt("windowY", c.stored.y);
    prefs.SetInt("windowWidth", c.stored.w);
    prefs.SetInt("windowHeight", c.stored.h);
    RunOptions options;
    const ScratchDir dir;
    options.screenshotPath = dir / "place.png";
    options.screenshotFrames = 3;
    std::unique_ptr<IFrontEnd> frontEnd = MakeDesktopFrontEnd(options);
    ASSERT_NE(frontEnd, nullptr);
    EXPECT_EQ(frontEnd->Run(engine), 0);
    frontEnd.reset();
    // What the run kept is where the window stood as it closed.
    EXPECT_EQ(prefs.GetInt("windowWidth"), c.kept.w);
    EXPECT_EQ(prefs.GetInt("windowHeight"), c.kept.h);
    if (c.kept.x >= 0) {
      EXPECT_EQ(prefs.GetInt("windowX"), c.kept.x);
      EXPECT_EQ(prefs.GetInt("windowY"), c.kept.y);
    } else {
      EXPECT_LT(prefs.GetInt("windowX"), 1280);
      EXPECT_LT(prefs.GetInt("windowY"), 1024);
    }
    Screen::Reset();
    EventSystem::Reset();
  }
}

}  // namespace
#endif
