#include "app/desktop/SdlOffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <cstring>

#include "app/desktop/SdlRenderer.h"
#include "app/desktop/SdlTextCache.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Screen.h"

namespace {

// An SDL stream that writes into a growing buffer.
struct Sink {
  std::vector<std::uint8_t> bytes;
  size_t at = 0;
};

Sink& SinkOf(SDL_RWops* rw) { return *static_cast<Sink*>(rw->hidden.unknown.data1); }

Sint64 SinkSize(SDL_RWops* rw) { return static_cast<Sint64>(SinkOf(rw).bytes.size()); }

Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  Sink& sink = SinkOf(rw);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink.at)
                                              : static_cast<Sint64>(sink.bytes.size());
  const Sint64 to = base + offset;
  if (to < 0) return SDL_SetError("seek before the start of the picture");
  sink.at = static_cast<size_t>(to);
  return to;
}

size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  Sink& sink = SinkOf(rw);
  const size_t length = size * count;
  if (sink.bytes.size() < sink.at + length) sink.bytes.resize(sink.at + length);
  std::memcpy(sink.bytes.data() + sink.at, data, length);
  sink.at += length;
  return count;
}

int SinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SdlOffscreenRenderer::RenderPng(GameObject& root, int width, int height) {
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
    Log::Warning(fmt::format("A picture of {} x {} pixels is not drawn", width, height));
    return std::nullopt;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  std::optional<std::vector<std::uint8_t>> png;
  if (!sdl) {
    Log::Warning(fmt::format("No picture drawn off screen: {}", SDL_GetError()));
  } else {
    // Line pictures belong to one renderer: the texts get a cache of their own for this picture.
    std::unique_ptr<SdlTextCache> text = SdlTextCache::Open();
    if (!text) Log::Warning("The picture is drawn without its texts: no font");
    // The screen is the picture while drawing, and what it was for the game afterwards.
    const int screenWidth = Screen::width(), screenHeight = Screen::height();
    const Rect safeArea = Screen::safeArea();
    {
      SdlRenderer renderer(sdl, text.get());
      renderer.DrawBranch(root);
      SDL_RenderPresent(sdl);
    }
    Screen::SetSize(screenWidth, screenHeight);
    Screen::SetSafeArea(safeArea);
    if (text) text->ReleasePictures();

    Sink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (rw) {
      rw->size = SinkSize;
      rw->seek = SinkSeek;
      rw->read = SinkRead;
      rw->write = SinkWrite;
      rw->close = SinkClose;
      rw->hidden.unknown.data1 = &sink;
      if (IMG_SavePNG_RW(surface, rw, 1) == 0) {
        png = std::move(sink.bytes);
      } else {
        Log::Warning(fmt::format("The picture was not encoded: {}", IMG_GetError()));
      }
    }
    SDL_DestroyRenderer(sdl);
  }
  if (surface) SDL_FreeSurface(surface);
  return png;
}
