// Desktop: an SDL2 window showing the portrait canvas (1080 x 1920 units) scaled to the window and
// letterboxed. Frames come at 60 a second, paced by vsync or by sleeping on the event queue, never by
// spinning. Closing the window quits; losing focus or minimising pauses.
#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/FrontEnd.h"
#include "app/Voice.h"
#include "app/desktop/ScreenshotCues.h"
#include "app/desktop/SdlAudioOutput.h"
#include "app/desktop/SdlInput.h"
#include "app/desktop/SdlRenderer.h"
#include "app/desktop/SdlTextCache.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/services/DesktopAppInfo.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"

namespace {

// The smallest window in which the smallest texts of the portrait canvas stay readable (the canvas is
// drawn at 5/12 of its size, a 28-unit label at 11 pixels), and the first window's size.
constexpr int kMinWindowWidth = 450;
constexpr int kMinWindowHeight = 800;
constexpr int kFirstWindowWidth = 540;
constexpr int kFirstWindowHeight = 960;
// Where the window's place is kept between runs, in the preferences.
constexpr const char* PREF_WINDOW_X = "windowX";
constexpr const char* PREF_WINDOW_Y = "windowY";
constexpr const char* PREF_WINDOW_WIDTH = "windowWidth";
constexpr const char* PREF_WINDOW_HEIGHT = "windowHeight";
constexpr const char* PREF_WINDOW_FULL_SCREEN = "windowFullScreen";

// Frames while the window is in the background, and while it is minimised (then nothing is drawn).
constexpr double kBackgroundFrameTime = 1.0 / 15.0;
constexpr double kMinimisedFrameTime = 1.0 / 5.0;

double Seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

class DesktopFrontEnd final : public IFrontEnd {
 public:
  DesktopFrontEnd(const RunOptions& options, SDL_Window* window, SDL_Renderer* renderer)
      : options_(options),
        window_(window),
        sdlRenderer_(renderer),
        text_(SdlTextCache::Open()),
        renderer_(std::make_unique<SdlRenderer>(renderer, text_.get())),
        input_(window),
        audio_(std::make_unique<SdlAudioOutput>()),
        voice_(std::make_unique<Voice>(options.voice)),
        cues_(options.screenshotPresses, options.screenshotWhen, options.screenshotOpen) {
    if (text_) Text::SetMeasurer(text_.get());
    AudioSource::SetOutput(audio_.get());
    input_.onScreenshotKey = [this] { screenshotWanted_ = true; };
    input_.onFullScreenKey = [this] { ToggleFullScreen(); };
    // The window's share sheet: the text with its link goes to the clipboard; the game shows where the
    // picture went.
    if (auto* app = dynamic_cast<DesktopAppInfo*>(&Services::App())) {
      app->SetShareHook([](std::string_view text, std::string_view picture) {
        if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
          Log::Warning(fmt::format("The shared text was not copied: {}", SDL_GetError()));
        } else {
          Log::Info(fmt::format("The shared text is on the clipboard; the picture is {}", picture));
        }
      });
    }
    renderer_->SyncScreenSize();
  }

  ~DesktopFrontEnd() override {
    voice_.reset();  // its speaker closes before SDL does
    if (auto* app = dynamic_cast<DesktopAppInfo*>(&Services::App())) app->SetShareHook(nullptr);
    if (AudioSource::Output() == audio_.get()) AudioSource::SetOutput(nullptr);
    if (text_ && &Text::measurer() == text_.get()) Text::SetMeasurer(nullptr);
    audio_.reset();
    renderer_.reset();
    if (text_) text_->ReleasePictures();
    text_.reset();
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_DestroyWindow(window_);
    IMG_Quit();
    SDL_Quit();
  }

  int Run(Engine& engine) override {
    // The preferences are open once the run is prepared, after the window was made.
    RestorePlace();
    int status = 0;
    long long frames = 0;
    double due = Seconds();
    while (!engine.quitRequested()) {
      // Sleep on the event queue until the next frame is due; input wakes the loop at once.
      const double wait = due - Seconds();
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, wait > 0 ? static_cast<int>(std::ceil(wait * 1000)) : 0)) {
        do Handle(engine, event);
        while (SDL_PollEvent(&event));
      }
      // Closed: the game has forced its save, and no further frame may change what it saved.
      if (engine.quitRequested()) break;
      const double now = Seconds();
      if (now < due) continue;
      due = std::max(due + FrameTime(engine), now);

      input_.SyncTextInput();
      engine.Step();
      audio_->Update();
      voice_->Update(now);
      if (minimised_) continue;
      ++frames;
      cues_.Step(engine, frames);
      const bool shotDue = !options_.screenshotPath.empty() && cues_.countFrom() >= 0 &&
                           frames - cues_.countFrom() == std::max(1, options_.screenshotFrames);
      // A screenshot reads the back buffer, so that frame is drawn whatever it looks like.
      if (!renderer_->Draw(exposed_ || screenshotWanted_ || shotDue)) continue;
      exposed_ = false;
      if (screenshotWanted_) {
        screenshotWanted_ = false;
        SaveScreenshot(FreshScreenshotPath(engine.frameCount()));
      }
      if (shotDue) {
        if (!SaveScreenshot(options_.screenshotPath)) status = 1;
        engine.Quit();
      }
      SDL_RenderPresent(sdlRenderer_);  // waits for vsync where the driver offers it
    }
    KeepPlace();
    return status;
  }

 private:
  double FrameTime(Engine& engine) const {
    if (minimised_) return kMinimisedFrameTime;
    if (engine.applicationPaused()) return kBackgroundFrameTime;
    return engine.clock().FrameTime();
  }

  void Handle(Engine& engine, const SDL_Event& event) {
    if (input_.Handle(event)) return;
    switch (event.type) {
      case SDL_QUIT:
        Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            SetPaused(engine, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            SetPaused(engine, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            exposed_ = true;
            if (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) SetPaused(engine, false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            minimised_ = false;
            SetPaused(engine, false);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            renderer_->SyncScreenSize();
            exposed_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            exposed_ = true;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) KeepPlace();  // the place to come back to
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Log::Warning(std::string("Full screen is not available: ") + SDL_GetError());
      return;
    }
    Services::Prefs().SetInt(PREF_WINDOW_FULL_SCREEN, full ? 0 : 1);
    renderer_->SyncScreenSize();
    exposed_ = true;
  }

  // The window's place and size as the player left them, unless the command line set a size or the
  // place lies off every display now.
  void RestorePlace() {
    IPrefs& prefs = Services::Prefs();
    if (options_.windowWidth <= 0 && options_.windowHeight <= 0 && prefs.HasKey(PREF_WINDOW_WIDTH)) {
      SDL_Rect place{prefs.GetInt(PREF_WINDOW_X), prefs.GetInt(PREF_WINDOW_Y), prefs.GetInt(PREF_WINDOW_WIDTH),
                     prefs.GetInt(PREF_WINDOW_HEIGHT)};
      place.w = std::max(place.w, kMinWindowWidth);
      place.h = std::max(place.h, kMinWindowHeight);
      const SDL_Point corner{place.x, place.y};
      bool onDisplay = false;
      SDL_Rect bounds{};
      for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) continue;
        if (SDL_PointInRect(&corner, &bounds)) {
          onDisplay = true;
          place.w = std::min(place.w, bounds.w);
          place.h = std::min(place.h, bounds.h);
          break;
        }
      }
      SDL_SetWindowSize(window_, place.w, place.h);
      if (onDisplay) SDL_SetWindowPosition(window_, place.x, place.y);
      renderer_->SyncScreenSize();
    }
    if (prefs.GetInt(PREF_WINDOW_FULL_SCREEN) == 1) ToggleFullScreen();
  }

  void KeepPlace() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    SDL_Rect place{};
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    SDL_GetWindowSize(window_, &place.w, &place.h);
    IPrefs& prefs = Services::Prefs();
    prefs.SetInt(PREF_WINDOW_X, place.x);
    prefs.SetInt(PREF_WINDOW_Y, place.y);
    prefs.SetInt(PREF_WINDOW_WIDTH, place.w);
    prefs.SetInt(PREF_WINDOW_HEIGHT, place.h);
  }

  static void SetPaused(Engine& engine, bool paused) {
    if (engine.applicationPaused() != paused) engine.SetApplicationPaused(paused);
  }

  std::string FreshScreenshotPath(long long frame) const {
    const std::filesystem::path dir =
        options_.dataDir.empty() ? std::filesystem::path(".") : std::filesystem::path(options_.dataDir);
    return (dir / fmt::format("screenshot-{}.png", frame)).string();
  }

  bool SaveScreenshot(const std::string& path) {
    const bool saved = renderer_->SaveScreenshot(path);
    if (saved) Log::Info(fmt::format("Screenshot saved to \"{}\"", path));
    return saved;
  }

  RunOptions options_;
  SDL_Window* window_;
  SDL_Renderer* sdlRenderer_;
  std::unique_ptr<SdlTextCache> text_;
  std::unique_ptr<SdlRenderer> renderer_;
  SdlInput input_;
  std::unique_ptr<SdlAudioOutput> audio_;
  std::unique_ptr<Voice> voice_;
  ScreenshotCues cues_;
  bool minimised_ = false;
  bool exposed_ = true;  // the window's picture was lost (first frame, resize, uncovered)
  bool screenshotWanted_ = false;
};

}  // namespace

std::unique_ptr<IFrontEnd> MakeDesktopFrontEnd(const RunOptions& options) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Warning(std::string("The window cannot be opened: ") + SDL_GetError());
    return nullptr;
  }
  IMG_Init(IMG_INIT_PNG);
  // Pictures scale smoothly; the canvas is rarely drawn at one pixel per unit.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const int width = options.windowWidth > 0 ? options.windowWidth : kFirstWindowWidth;
  const int height = options.windowHeight > 0 ? options.windowHeight : kFirstWindowHeight;
  SDL_Window* window = SDL_CreateWindow("Morvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::Warning(std::string("The window cannot be opened: ") + SDL_GetError());
    IMG_Quit();
    SDL_Quit();
    return nullptr;
  }
  // A size asked for on the command line (a screenshot, a test) may go below the readable minimum.
  SDL_SetWindowMinimumSize(window, std::min(width, kMinWindowWidth), std::min(height, kMinWindowHeight));
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    Log::Warning(std::string("The window cannot be drawn: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    Log::Info(fmt::format("Drawing with SDL's {} renderer{}", info.name,
                          (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " (vsync)" : ""));
  }
  return std::make_unique<DesktopFrontEnd>(options, window, renderer);
}
