// The desktop renderer drawing the demo tree into an off-screen surface: what shows, what is hidden,
// clipped, faded or tinted, and where the canvas lies in a wider window.
#if MORVANE_HAS_SDL
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "app/UiDemo.h"
#include "app/desktop/OffscreenScreenshot.h"
#include "app/desktop/SdlRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchDir.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb Expected(Color c) {
  return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
}

// `over` at `alpha` on top of `under`.
Rgb Blend(Rgb over, Rgb under, float alpha) {
  auto mix = [&](int a, int b) {
    return static_cast<int>(static_cast<float>(a) * alpha + static_cast<float>(b) * (1 - alpha) + 0.5f);
  };
  return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b)};
}

constexpr Color kBackground{0.13f, 0.15f, 0.19f, 1};
constexpr Color kHeader{0.45f, 0.2f, 0.12f, 1};
constexpr Color kPanel{0.22f, 0.25f, 0.31f, 1};
constexpr Color kAccent{0.85f, 0.62f, 0.2f, 1};

class SdlRendererTest : public EngineFixture {
 protected:
  void Open(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    text_ = SdlTextCache::Open();
    ASSERT_NE(text_, nullptr) << "DejaVu Sans is missing (fonts-dejavu-core)";
    Text::SetMeasurer(text_.get());
    renderer_ = std::make_unique<SdlRenderer>(sdl_, text_.get());
    renderer_->SyncScreenSize();
  }

  void TearDown() override {
    renderer_.reset();
    Text::SetMeasurer(nullptr);
    text_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    Screen::Reset();
    EventSystem::Reset();
  }

  void Draw() {
    Frames(1);
    renderer_->Draw();
    SDL_RenderPresent(sdl_);
  }

  // The colour drawn at a point of the canvas.
  Rgb At(Vector2 canvasPoint) const {
    const Vector2 pixel = Screen::CanvasToScreen(canvasPoint);
    return PixelAt(static_cast<int>(pixel.x), surface_->h - 1 - static_cast<int>(pixel.y));
  }
  Rgb PixelAt(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint8 r, g, b;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &r, &g, &b);
    return {r, g, b};
  }

  UiDemo demo;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlTextCache> text_;
  std::unique_ptr<SdlRenderer> renderer_;
};

void ExpectNear(Rgb actual, Rgb expected, const char* where, int tolerance = 3) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

TEST_F(SdlRendererTest, DrawsWhatShowsAndNothingElse) {
  Open(540, 960);
  BuildUiDemo(demo);
  Draw();

  ExpectNear(At({540, 1900}), Expected(kHeader), "header");
  // The third row of the list lies below its viewport: the mask cuts it away.
  ExpectNear(At({540, 40}), Expected(kBackground), "below the masked list");
  ExpectNear(At({300, 200}), Expected({0.3f, 0.34f, 0.42f, 1}), "a list row inside the viewport");
  // The faded panel at half alpha over the background.
  ExpectNear(At({410, 1180}), Blend(Expected(kPanel), Expected(kBackground), 0.5f), "faded panel");
  // The locked button carries the disabled tint.
  const Rgb accent = Expected(kAccent);
  const Rgb dimmed{static_cast<int>(accent.r * 0.7f), static_cast<int>(accent.g * 0.7f),
                   static_cast<int>(accent.b * 0.7f)};
  ExpectNear(At({600, 950}), Blend(dimmed, Expected(kBackground), 0.55f), "locked button", 4);
  // The badge picture: its stripes inside the circle, transparent corners.
  ExpectNear(At({90, 1190}), Expected(kBackground), "transparent corner of the badge");
  const Rgb inside = At({180, 1100});
  EXPECT_TRUE(inside.b > 150 || inside.r > 150) << "badge centre";

  // The hidden panel is pure red; not one pixel of it shows.
  int red = 0;
  for (int y = 0; y < surface_->h; y += 3) {
    for (int x = 0; x < surface_->w; x += 3) {
      const Rgb p = PixelAt(x, y);
      if (p.r > 240 && p.g < 20 && p.b < 20) ++red;
    }
  }
  EXPECT_EQ(red, 0);
}

TEST_F(SdlRendererTest, TextsShowInTheirRectangles) {
  Open(540, 960);
  BuildUiDemo(demo);
  Draw();
  // The title is light on the header: some of its pixels are much lighter than the header.
  int light = 0;
  for (float x = 200; x < 880; x += 2) {
    for (float y = 1780; y < 1840; y += 2) {
      if (At({x, y}).r > 200) ++light;
    }
  }
  EXPECT_GT(light, 50);
  // Nothing of it outside the header's height.
  ExpectNear(At({540, 1680}), Expected(kBackground), "between the header and the story");
}

TEST_F(SdlRendererTest, PressedButtonDarkensAndReleaseClicks) {
  Open(540, 960);
  BuildUiDemo(demo);
  Draw();
  const Vector2 corner{300 - 200, 900 + 55};  // inside the play button, away from its label
  const Rgb normal = At(corner);
  ExpectNear(normal, Expected(kAccent), "play button");

  EventSystem::PointerDown({300, 900});
  Draw();
  const Rgb pressed = At(corner);
  EXPECT_LT(pressed.r, normal.r - 30);
  EventSystem::PointerUp({300, 900});
  Draw();
  // Released with the pointer still over it: highlighted, a little darker than normal.
  const Rgb hovered = At(corner);
  EXPECT_LT(hovered.r, normal.r);
  EXPECT_GT(hovered.r, pressed.r);
  EXPECT_EQ(demo.clicks, 1);
  EventSystem::PointerMove({540, 40});
  Draw();
  ExpectNear(At(corner), normal, "pointer gone");
}

TEST_F(SdlRendererTest, CanvasIsLetterboxedInAWideWindow) {
  Open(800, 960);
  BuildUiDemo(demo);
  Draw();
  // The canvas is 540 pixels wide, centred: bars of 130 pixels on each side.
  ExpectNear(PixelAt(60, 480), {0, 0, 0}, "left bar");
  ExpectNear(PixelAt(740, 480), {0, 0, 0}, "right bar");
  ExpectNear(PixelAt(135, 20), Expected(kHeader), "header at the canvas's left edge");
  ExpectNear(PixelAt(125, 20), {0, 0, 0}, "just left of the canvas");
}

TEST_F(SdlRendererTest, ScreenshotIsAPngOfTheFrame) {
  Open(270, 480);
  BuildUiDemo(demo);
  Frames(1);
  renderer_->Draw();
  const ScratchDir dir;
  const std::string path = dir / "renderer-shot.png";
  ASSERT_TRUE(renderer_->SaveScreenshot(path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
  std::fclose(file);
  EXPECT_EQ(signature[1], 'P');
  EXPECT_EQ(signature[2], 'N');
  EXPECT_EQ(signature[3], 'G');
}

TEST_F(SdlRendererTest, DamagedPicturesAndTextsDrawNothingAndWarnOnce) {
  Open(270, 480);
  BuildUiDemo(demo);
  // A PNG header with nothing decodable after it, on a panel over the whole canvas.
  std::vector<std::uint8_t> bytes = EncodePng(4, 4, std::vector<std::uint8_t>(64, 255));
  bytes.resize(40);
  auto texture = std::make_shared<Texture>(Texture::FromPng(bytes, "Broken").value());
  GameObject* panel = GameObject::Create("BrokenPanel", demo.root);
  RectTransform::Ensure(panel)->Stretch();
  panel->AddComponent<Image>()->sprite = Sprite::Create(texture);
  // Bytes that are not UTF-8, and absurd sizes.
  Text* odd = GameObject::Create("Odd", demo.root)->AddComponent<Text>();
  odd->text = "\xff\xfe broken \xc3";
  odd->fontSize = 100000;
  Text* none = GameObject::Create("None", demo.root)->AddComponent<Text>();
  none->text = "zero";
  none->fontSize = -3;
  for (int i = 0; i < 3; ++i) Draw();
  ExpectNear(At({540, 1900}), Expected(kHeader), "header shows through the broken picture");
  EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
}

TEST_F(SdlRendererTest, OffscreenScreenshotNeedsNoWindowAndLeavesTheScreenAlone) {
  Screen::SetSize(720, 1280);
  BuildUiDemo(demo);
  Frames(1);
  const ScratchDir dir;
  const std::string path = dir / "offscreen-shot.png";
  {
    OffscreenScreenshot shot(270, 480);
    ASSERT_TRUE(shot.ready());
    // Layout measures with the font while the screenshots are taken.
    EXPECT_EQ(dynamic_cast<EstimatingTextMeasurer*>(&Text::measurer()), nullptr);
    ASSERT_TRUE(shot.Save(path));
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
  }
  EXPECT_NE(dynamic_cast<EstimatingTextMeasurer*>(&Text::measurer()), nullptr);
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  EXPECT_EQ(loaded->w, 270);
  EXPECT_EQ(loaded->h, 480);
  SDL_FreeSurface(loaded);
}

}  // namespace
#endif
