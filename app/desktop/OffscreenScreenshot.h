// Pictures of the widget tree without a window: the desktop renderer drawing into a surface in memory,
// saved as PNG. Headless runs and tests use it to look at every window of a turn with no X server.
// While it lives, texts are measured with the desktop's font, so layout comes out as in the window.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "app/desktop/SdlRenderer.h"
#include "app/desktop/SdlTextCache.h"

class OffscreenScreenshot {
 public:
  // The picture is `width` x `height` pixels (the canvas letterboxed in it).
  explicit OffscreenScreenshot(int width = 540, int height = 960);
  ~OffscreenScreenshot();
  OffscreenScreenshot(const OffscreenScreenshot&) = delete;
  OffscreenScreenshot& operator=(const OffscreenScreenshot&) = delete;

  // False when the surface or the font could not be had.
  bool ready() const { return renderer_ != nullptr; }
  // Draws the tree as it is now and writes it to `path`.
  bool Save(const std::string& path);

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlTextCache> text_;
  std::unique_ptr<SdlRenderer> renderer_;
};
