// The pictures the game draws off screen (the shared letter), made the same way in every front-end:
// SDL's software renderer draws the branch into pixels in memory, PngEncoder writes them as PNG. No
// window or display is needed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/IOffscreenRenderer.h"

class SdlTextCache;

class SdlOffscreenRenderer final : public IOffscreenRenderer {
 public:
  // Larger pictures are refused: a surface of this many pixels a side is already 64 MB.
  static constexpr int MAX_SIDE = 4096;

  SdlOffscreenRenderer();
  ~SdlOffscreenRenderer() override;
  SdlOffscreenRenderer(const SdlOffscreenRenderer&) = delete;
  SdlOffscreenRenderer& operator=(const SdlOffscreenRenderer&) = delete;

  std::optional<std::vector<std::uint8_t>> RenderPng(GameObject& root, int width, int height) override;

 private:
  // Kept from one picture to the next: the pixels (each picture is drawn over all of them, and fresh
  // memory of a letter's size costs more to touch than to draw) and the fonts with their measured lines.
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<SdlTextCache> text_;
};
