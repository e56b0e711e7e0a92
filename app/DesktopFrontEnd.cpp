// Desktop: an SDL2 window showing the portrait canvas (1080 x 1920 units) scaled to the window and
// letterboxed. Closing the window quits; losing focus or minimising pauses.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "app/FrontEnd.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace {

constexpr int kCanvasWidth = 1080;
constexpr int kCanvasHeight = 1920;

class DesktopFrontEnd final : public IFrontEnd {
 public:
  DesktopFrontEnd(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~DesktopFrontEnd() override {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  int Run(Engine& engine) override {
    while (!engine.quitRequested()) {
      SDL_Event event;
      // Sleep on the event queue for at most one frame, so an idle window uses no processor.
      if (SDL_WaitEventTimeout(&event, 1)) {
        do Handle(engine, event);
        while (SDL_PollEvent(&event));
      }
      engine.Step();
      Draw();
    }
    return 0;
  }

 private:
  void Handle(Engine& engine, const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: engine.Quit(); break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          if (!engine.applicationPaused()) engine.SetApplicationPaused(true);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          if (engine.applicationPaused()) engine.SetApplicationPaused(false);
        }
        break;
      default: break;
    }
  }

  void Draw() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const float scale = std::min(static_cast<float>(w) / kCanvasWidth, static_cast<float>(h) / kCanvasHeight);
    const SDL_Rect canvas{static_cast<int>((w - kCanvasWidth * scale) / 2), static_cast<int>((h - kCanvasHeight * scale) / 2),
                          static_cast<int>(kCanvasWidth * scale), static_cast<int>(kCanvasHeight * scale)};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawColor(renderer_, 28, 30, 34, 255);
    SDL_RenderFillRect(renderer_, &canvas);
    SDL_RenderPresent(renderer_);  // paced by vsync
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

}  // namespace

std::unique_ptr<IFrontEnd> MakeDesktopFrontEnd(const RunOptions&) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Warning(std::string("The window cannot be opened: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow("Morvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::Warning(std::string("The window cannot be opened: ") + SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    Log::Warning(std::string("The window cannot be drawn: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<DesktopFrontEnd>(window, renderer);
}
