// The pictures the game draws off screen (the shared letter), made the same way in every front-end:
// SDL's software renderer draws the branch into a surface in memory, SDL_image encodes it as PNG. No
// window or display is needed.
#pragma once

#include "platform/graphics/IOffscreenRenderer.h"

class SdlOffscreenRenderer final : public IOffscreenRenderer {
 public:
  // Larger pictures are refused: a surface of this many pixels a side is already 64 MB.
  static constexpr int MAX_SIDE = 4096;

  std::optional<std::vector<std::uint8_t>> RenderPng(GameObject& root, int width, int height) override;
};
