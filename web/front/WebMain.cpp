// The game in a web page: the page's services, the same scenes as the desktop, drawn on the page's
// canvas on every animation frame of the browser (no loop of our own), with the page's pointer, touch
// and keyboard input. The page starts the module once its storage, font and settings are ready.
#include <emscripten.h>

#include <algorithm>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Run.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "presentation/TypingSkip.h"
#include "scenes/GameLinks.h"
#include "scenes/Scenes.h"
#include "web/front/CanvasRenderer.h"
#include "web/front/PageText.h"
#include "web/platform/WebServices.h"

namespace {

struct Page {
  // The run holds the state of the game in play and outlives the engine, whose objects still reach it
  // as they are destroyed.
  Run run{Run::FreshSeed()};
  Engine engine{std::make_unique<WallClock>()};
  PageText text;
  CanvasRenderer renderer{text};
  bool textWanted = false;  // as the page was last told
};

Page* gPage = nullptr;

EM_JS(void, JsStarted, (), { MorvanePage.started(); });
EM_JS(void, JsTextWanted, (int wanted), { MorvanePage.textWanted(wanted != 0); });

void Frame() {
  if (!gPage) return;
  gPage->engine.Step();
  gPage->renderer.Draw();
  // A field focused by the game itself, or its edit ended (Enter, a screen closing): the page's text box
  // follows, so the keyboard goes with the field.
  const bool wanted = EventSystem::focused() != nullptr;
  if (wanted != gPage->textWanted) {
    gPage->textWanted = wanted;
    JsTextWanted(wanted ? 1 : 0);
  }
}

}  // namespace

// Pointer input in page pixels with the origin at the lower left: 0 down, 1 move, 2 up.
extern "C" EMSCRIPTEN_KEEPALIVE void morvane_pointer(int phase, int pointer, float x, float y) {
  const Vector2 pixel{x, y};
  switch (phase) {
    case 0:
      EventSystem::PointerDownAtPixel(pixel, pointer);
      break;
    case 1:
      EventSystem::PointerMoveAtPixel(pixel, pointer);
      break;
    default:
      EventSystem::PointerUpAtPixel(pixel, pointer);
      break;
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void morvane_wheel(float x, float y, float dx, float dy) {
  EventSystem::Scroll(Screen::ScreenToCanvas({x, y}), {dx, dy});
}

// Typed text for the focused field; returns the characters it took (its limit may take fewer), which
// the page removes again when a composed word changes.
extern "C" EMSCRIPTEN_KEEPALIVE int morvane_text(const char* utf8) {
  InputField* field = EventSystem::focused();
  if (!field || !utf8) return 0;
  const int before = field->caretPosition();
  EventSystem::SendText(utf8);
  return EventSystem::focused() == field ? std::max(0, field->caretPosition() - before) : 0;
}

// Keys by the page's names; with no field focused, Enter and Space show a typing text whole.
extern "C" EMSCRIPTEN_KEEPALIVE int morvane_key(const char* key) {
  const std::string_view name = key ? key : "";
  if (!EventSystem::focused()) {
    if (name == "Enter" || name == " ") {
      TypingSkip::Request();
      return 1;
    }
    return 0;
  }
  static constexpr std::pair<std::string_view, InputField::Key> kKeys[] = {
      {"Backspace", InputField::Key::Backspace}, {"Delete", InputField::Key::Delete},
      {"ArrowLeft", InputField::Key::Left},      {"ArrowRight", InputField::Key::Right},
      {"Home", InputField::Key::Home},           {"End", InputField::Key::End},
      {"Enter", InputField::Key::Enter},         {"Escape", InputField::Key::Escape},
  };
  for (const auto& [page, game] : kKeys) {
    if (name == page) {
      EventSystem::SendKey(game);
      return 1;
    }
  }
  return 0;
}

// Whether a field wants typed text (the page then keeps its hidden text box focused for the keyboard).
extern "C" EMSCRIPTEN_KEEPALIVE int morvane_wants_text() { return EventSystem::focused() ? 1 : 0; }

// The page was hidden or shown again: the application pauses and resumes (a pause saves the game).
extern "C" EMSCRIPTEN_KEEPALIVE void morvane_pause(int paused) {
  if (gPage && gPage->engine.applicationPaused() != (paused != 0)) gPage->engine.SetApplicationPaused(paused != 0);
}

int main() {
  Run::SetLinker(LinkGame);
  InstallWebServices();
  gPage = new Page();  // lives as long as the page
  Text::SetMeasurer(&gPage->text);
  gPage->renderer.SyncScreenSize();
  gPage->engine.AddPump(&Services::HttpPump());
  AudioSource::SetOutput(nullptr);
  Log::Info("No sound in the page: the web build has no audio output yet");
  RegisterScenes();
  SceneManager::LoadScene(static_cast<int>(SceneIndex::Loading));
  JsStarted();
  // 0 frames a second: the browser's animation frame paces the loop.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
