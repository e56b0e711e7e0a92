/*
 * Draws the widget tree with SDL's software renderer into a surface in memory and writes that
 * surface as PNG. Each step of the constructor needs the one before it, so a failure leaves
 * renderer_ null and Save returns false without drawing.
 */
#include "app/desktop/OffscreenScreenshot.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/ui/Screen.h"

OffscreenScreenshot::OffscreenScreenshot(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (sdl_) text_ = SdlTextCache::Open();
  if (!text_) {
    Log::Warning(fmt::format("No screenshots without a window: {}", SDL_GetError()));
    return;
  }
  Text::SetMeasurer(text_.get());
  renderer_ = std::make_unique<SdlRenderer>(sdl_, text_.get());
}

OffscreenScreenshot::~OffscreenScreenshot() {
  // Taken down against the order of construction, since the renderer was handed both sdl_ and the
  // text cache.
  renderer_.reset();
  // Only a measurer that is still ours is withdrawn; one set since then stays.
  if (text_ && &Text::measurer() == text_.get()) Text::SetMeasurer(nullptr);
  text_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenScreenshot::Save(const std::string& path) {
  if (!renderer_) return false;
  // The screen is the picture while drawing, and what it was for the game between pictures.
  const int width = Screen::width(), height = Screen::height();
  const Rect safeArea = Screen::safeArea();
  renderer_->Draw(true);
  SDL_RenderPresent(sdl_);
  Screen::SetSize(width, height);
  Screen::SetSafeArea(safeArea);
  if (IMG_SavePNG(surface_, path.c_str()) != 0) {
    Log::Warning(fmt::format("The screenshot \"{}\" was not saved: {}", path, IMG_GetError()));
    return false;
  }
  return true;
}
