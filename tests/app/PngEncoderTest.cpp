// The PNG files of the off-screen pictures decode to exactly the pixels they were made from, with their
// alpha, whatever the size, whatever padding ends a row, however long the runs of repeated rows (a
// letter's blank paper) are and however many strips a large one is cut in.
#if MORVANE_HAS_SDL
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/desktop/PngEncoder.h"

namespace {

TEST(PngEncoder, PicturesDecodeToTheirOwnPixels) {
  const struct {
    int width, height, padding;  // padding: bytes after each row
    int run;                     // rows in a run of the same row; 1: every row its own
  } cases[] = {
      {1, 1, 0, 1},
      {3, 2, 4, 1},
      {257, 3, 0, 1},
      {64, 64, 12, 1},
      // Runs long enough to be blocks of their own, ending the picture or not; a row's zeros copied as the
      // longest copies and a shorter one, as the longest and a single zero, as one short copy.
      {1080, 300, 0, 100},
      {1080, 210, 0, 100},
      {65, 800, 8, 400},
      {8, 2500, 0, 2400},
      // Large enough to be cut in strips deflated apart: a letter's size with runs across the strips'
      // edges, every row its own, and a narrow one cut in its few rows' worth.
      {1080, 1920, 0, 100},
      {1080, 700, 4, 1},
      {1, 230000, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " + " << c.padding << ", runs of " << c.run);
    const int pitch = c.width * 4 + c.padding;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pitch * c.height), 0xee);
    for (int y = 0; y < c.height; ++y) {
      std::uint32_t seed = 12345u + static_cast<std::uint32_t>(y / c.run);
      for (int x = 0; x < c.width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // Runs of one colour, as a picture of a window has, and noise.
        const std::uint32_t argb = (x / 7) % 2 ? 0xff203040u : seed;
        std::memcpy(bytes.data() + y * pitch + x * 4, &argb, 4);
      }
    }
    const auto png = PngEncoder::Encode(bytes.data(), c.width, c.height, pitch);
    ASSERT_TRUE(png);
    SDL_RWops* rw = SDL_RWFromConstMem(png->data(), static_cast<int>(png->size()));
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* decoded = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->w, c.width);
    ASSERT_EQ(decoded->h, c.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      wrong += std::memcmp(static_cast<const std::uint8_t*>(decoded->pixels) + y * decoded->pitch,
                           bytes.data() + y * pitch, static_cast<std::size_t>(c.width) * 4) != 0;
    }
    EXPECT_EQ(wrong, 0) << "rows that differ";
    SDL_FreeSurface(decoded);
  }
}

TEST(PngEncoder, NoPixelsMakeNoFile) {
  const std::uint32_t pixel = 0;
  EXPECT_FALSE(PngEncoder::Encode(nullptr, 1, 1, 4));
  EXPECT_FALSE(PngEncoder::Encode(&pixel, 0, 1, 4));
  EXPECT_FALSE(PngEncoder::Encode(&pixel, 1, -1, 4));
  EXPECT_FALSE(PngEncoder::Encode(&pixel, 2, 1, 4)) << "a row shorter than its pixels";
}

}  // namespace
#endif
