// Pictures drawn off screen one after another by the same renderer, which keeps its pixels and fonts
// between them: each picture holds its own branch alone, at its own size, with nothing of the one before.
#if MORVANE_HAS_SDL
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "app/desktop/SdlOffscreenRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

// A PNG brought back to plain ARGB pixels with no row padding, so a pixel's index is simply y *
// width + x. At checks no bounds; callers stay inside width and height.
struct Decoded {
  int width = 0, height = 0;
  std::vector<Uint32> argb;  // rows from the top
  Uint32 At(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
  // Pixels in the rows `top` to `bottom` (from the top) darker than mid-grey.
  int Ink(int top, int bottom) const {
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < width; ++x) {
        const Uint32 p = At(x, y);
        // The sum is taken before the comparison, so each pixel adds 0 or 1. The limit is 330 over
        // three channels and alpha is ignored: the light paper comes to about 694, the dark paper
        // to 153.
        ink += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 110;
      }
    }
    return ink;
  }
};

Decoded Decode(const std::vector<std::uint8_t>& png) {
  // A picture that fails to load or convert comes back with zero width and height, which the size
  // checks in the test then report.
  Decoded decoded;
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
  if (!loaded) return decoded;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!surface) return decoded;
  decoded.width = surface->w;
  decoded.height = surface->h;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    // Copies just the row's own pixels; pitch may be larger than width * 4, and padding would
    // shift every later row.
    decoded.argb.insert(decoded.argb.end(), row, row + surface->w);
  }
  SDL_FreeSurface(surface);
  return decoded;
}

class SdlOffscreenRendererTest : public EngineFixture {
 protected:
  SdlOffscreenRendererTest() {
    // The screen size is state shared between tests, so it is reset here and again in the
    // destructor.
    Screen::Reset();
    root = GameObject::Create("Picture");
    RectTransform::Ensure(root)->Stretch();
    root->AddComponent<Canvas>()->offscreen = true;
    GameObject* back = GameObject::Create("Paper", root);
    RectTransform::Ensure(back)->Stretch();
    paper = back->AddComponent<Image>();
    GameObject* line = GameObject::Create("Line", root);
    RectTransform* place = RectTransform::Ensure(line);
    place->Stretch();
    text = line->AddComponent<Text>();
    text->fontSize = 120;
    text->color = {0.1f, 0.1f, 0.1f, 1};
  }
  ~SdlOffscreenRendererTest() override { Screen::Reset(); }

  // Sets the line's band: `top` and `bottom` as fractions of the height, from the bottom.
  void LineBetween(float bottom, float top) {
    RectTransform* place = RectTransform::Ensure(text->gameObject());
    place->anchorMin = {0, bottom};
    place->anchorMax = {1, top};
  }

  GameObject* root = nullptr;
  Image* paper = nullptr;
  Text* text = nullptr;
  SdlOffscreenRenderer pictures;
};

TEST_F(SdlOffscreenRendererTest, EachPictureShowsItsOwnBranchAtItsOwnSize) {
  // The order matters, as one renderer draws all four: a larger picture follows a smaller one, the
  // line moves from bottom to top, and light blank paper follows a dark sheet of the same size,
  // where any pixel left over would count as ink.
  const struct {
    int width, height;
    Color paper;
    const char* text;
    float bottom, top;  // the line's band, fractions of the height from the bottom
  } cases[] = {
      {180, 320, {0.95f, 0.92f, 0.85f, 1}, "Yours", 0.05f, 0.2f},
      {270, 480, {0.95f, 0.92f, 0.85f, 1}, "Dear home", 0.8f, 0.95f},
      {270, 480, {0.2f, 0.2f, 0.2f, 1}, "", 0, 1},
      {270, 480, {0.95f, 0.92f, 0.85f, 1}, "", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " \"" << c.text << "\"");
    paper->color = c.paper;
    text->text = c.text;
    LineBetween(c.bottom, c.top);
    Frames(1);
    const auto png = pictures.RenderPng(*root, c.width, c.height);
    // Stops here on failure, since the next line dereferences the result.
    ASSERT_TRUE(png);
    const Decoded picture = Decode(*png);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    const bool darkPaper = c.paper.r < 0.5f;
    // Anchors count from the bottom and picture rows from the top, so the band is flipped: 0.05 to
    // 0.2 of 320 rows becomes rows 256 to 304.
    const int lineTop = static_cast<int>((1 - c.top) * static_cast<float>(c.height));
    const int lineBottom = static_cast<int>((1 - c.bottom) * static_cast<float>(c.height));
    const int all = c.width * c.height;
    if (darkPaper) {
      // With no text, every one of the 270 * 480 = 129600 pixels must be dark.
      EXPECT_EQ(picture.Ink(0, c.height), all) << "light where the paper is dark";
    } else if (*c.text) {
      EXPECT_GT(picture.Ink(lineTop, lineBottom), 20) << "the line is blank";
      EXPECT_EQ(picture.Ink(0, lineTop) + picture.Ink(lineBottom, c.height), 0) << "ink off the line";
    } else {
      EXPECT_EQ(picture.Ink(0, c.height), 0) << "ink on blank paper";
    }
  }
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

}  // namespace
#endif
