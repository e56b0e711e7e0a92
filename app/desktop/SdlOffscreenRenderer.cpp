/*
 * Draws one branch of the widget tree into memory and returns it as PNG bytes, or nullopt on
 * failure. A software renderer is made for each picture and destroyed with it, while the pixel
 * buffer and the text cache stay for the next one. Screen is shared with the running game, so its
 * size and safe area are saved before drawing and put back afterwards.
 */
#include "app/desktop/SdlOffscreenRenderer.h"

#include <SDL.h>
#include <fmt/format.h>

#include "app/desktop/PngEncoder.h"
#include "app/desktop/SdlRenderer.h"
#include "app/desktop/SdlTextCache.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Screen.h"

SdlOffscreenRenderer::SdlOffscreenRenderer() = default;
SdlOffscreenRenderer::~SdlOffscreenRenderer() = default;

std::optional<std::vector<std::uint8_t>> SdlOffscreenRenderer::RenderPng(GameObject& root, int width, int height) {
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
    Log::Warning(fmt::format("A picture of {} x {} pixels is not drawn", width, height));
    return std::nullopt;
  }
  // The surface borrows this buffer, so it must not be resized before the surface is freed. A row
  // takes width * 4 bytes, one 32-bit value per pixel.
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  std::optional<std::vector<std::uint8_t>> png;
  if (!sdl) {
    Log::Warning(fmt::format("No picture drawn off screen: {}", SDL_GetError()));
  } else {
    if (!text_) text_ = SdlTextCache::Open();
    if (!text_) Log::Warning("The picture is drawn without its texts: no font");
    // The screen is the picture while drawing, and what it was for the game afterwards.
    const int screenWidth = Screen::width(), screenHeight = Screen::height();
    const Rect safeArea = Screen::safeArea();
    {
      // The inner scope ends this object while the SDL renderer it draws with still exists.
      SdlRenderer renderer(sdl, text_.get());
      renderer.DrawBranch(root);
      SDL_RenderPresent(sdl);
    }
    Screen::SetSize(screenWidth, screenHeight);
    Screen::SetSafeArea(safeArea);
    // Line pictures belong to the renderer, which goes with this picture.
    if (text_) text_->ReleasePictures();

    // Reads the surface's pixels, so it has to come before SDL_FreeSurface.
    png = PngEncoder::Encode(surface->pixels, surface->w, surface->h, surface->pitch);
    if (!png) Log::Warning("The picture was not encoded");
    SDL_DestroyRenderer(sdl);
  }
  if (surface) SDL_FreeSurface(surface);
  return png;
}
