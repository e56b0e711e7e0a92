// What the page's tests and tools may read of the running game (the scene, the story's progress, the
// controls a player could press with their centres in page pixels from the top left, the focused field),
// and a request through the bridge to the social network's page.
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>

#include "analytics/OKCore.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "story/state/DataManager.h"

// A JSON text the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* morvane_probe() {
  nlohmann::json probe;
  probe["scene"] = SceneManager::GetActiveScene().buildIndex;
  probe["step"] = DataManager::state().step;
  probe["answeredStep"] = DataManager::newState().step;
  probe["status"] = DataManager::state().status.value_or("");
  probe["termCounter"] = DataManager::state().termCounter;
  nlohmann::json controls = nlohmann::json::array();
  for (const EventSystem::Control& control : EventSystem::VisibleControls()) {
    const Vector2 centre = Screen::CanvasToScreen(control.rect.center());
    controls.push_back({{"name", control.control->gameObject()->name},
                        {"label", control.label},
                        {"x", centre.x},
                        {"y", static_cast<float>(Screen::height()) - centre.y}});
  }
  probe["controls"] = std::move(controls);
  if (const InputField* field = EventSystem::focused()) {
    probe["field"] = {{"name", field->gameObject()->name}, {"text", field->text()}};
  } else {
    probe["field"] = nullptr;
  }
  const std::string text = probe.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// A request through the bridge to the social network's page, as the game's own go; the answer is logged.
extern "C" EMSCRIPTEN_KEEPALIVE void morvane_ok_enqueue(const char* script) {
  if (OKCore* core = OKCore::Ins()) {
    core->EnqueueRequest(script, [](std::string result) { Log::Info("The page answered: " + result); });
  }
}
