/*
 * Drives the loading bar and starts the load of the saved game. Awake adds a per-frame action for
 * the time share, the start-up tasks add theirs through ReportProgress, and the call that takes
 * the sum past THRESHOLD starts the load. Its answer passes through the main-thread invoker to
 * OnLoadingDone, which opens the scene. The sum, the task list and the log belong to the run
 * rather than to the component, so static calls can reach them.
 */
#include "startup/LoadManager.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "analytics/EventsTrackingManager.h"
#include "ostrel/FunctionsInvoker.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"
#include "platform/ui/Slider.h"
#include "save/SaveManager.h"
#include "startup/SceneSwitch.h"
#include "story/state/DataManager.h"

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string RemainingTasks() {
  std::string out;
  for (const auto& name : LoadManager::_thingsToLoad()) out += name + "\n";
  return out;
}

double SinceStart() {
  const Engine* engine = Engine::TryCurrent();
  return engine ? engine->realtimeSinceStartup() : 0.0;
}

}  // namespace

void LoadManager::Awake() {
  LoadingProgres() = loadingProgress;
  // The sum belongs to the run, so the bar starts from whatever has been reported already, not
  // from zero.
  if (LoadingProgres()) LoadingProgres()->SetValueWithoutNotify(progress());
  time = 0.0f;
  // The time share fills its part of the bar over the first three seconds; it stops with this component.
  Ref<LoadManager> self(this);
  Ostrel::FunctionsInvoker::AddUpdateAction([self] {
    LoadManager* manager = self.get();
    if (!manager) return true;
    const float delta = Time::deltaTime();
    manager->time += delta;
    // A frame of 0.03 s adds 0.03 / 3 * 0.65 = 0.0065. No keys are passed, so no task is struck
    // off.
    ReportProgress(delta / TIME_SHARE_SECONDS * TIME_SHARE, "", false, {});
    return manager->time > TIME_SHARE_SECONDS;
  });
}

void LoadManager::Start() {
  // The scene may set the bar after the component was added.
  if (loadingProgress) LoadingProgres() = loadingProgress;
  if (LoadingProgres()) LoadingProgres()->SetValueWithoutNotify(progress());
}

void LoadManager::Update() {
  // The watchdog covers only the time before the data load begins, and `logged` keeps it to one
  // report per component.
  if (loadingData() || logged || SinceStart() <= WATCHDOG_SECONDS) return;
  const std::string trimmed = Trim(log());
  const std::string remaining = RemainingTasks();
  Log::Warning(trimmed);
  logged = true;
  Log::Warning(remaining);
  ICrashReporter& crash = OutsideServices::CrashReporter();
  crash.Log(trimmed);
  crash.Log(remaining);
  crash.RecordNonFatal("Loading is too long");
}

// Strikes the tasks in `keys` off the list and adds `value` to the sum. The list serves the log
// and the watchdog; the sum alone decides when to load. The time share brings about 0.65, so the
// tasks must add roughly 0.29 more to pass 0.94.
void LoadManager::ReportProgress(float value, const std::string& msg, bool debug,
                                 const std::vector<std::string>& keys) {
  std::erase_if(_thingsToLoad(),
                [&keys](const std::string& name) { return std::find(keys.begin(), keys.end(), name) != keys.end(); });
  if (debug && Services::App().IsDebugBuild()) {
    const std::string line = fmt::format("{} {}, [{}]", msg, value, SinceStart());
    Log::Debug("[LOADING] " + line);
    log() += "\n" + line;
    Log::Debug(RemainingTasks());
  }
  progress() += value;
  if (LoadingProgres()) LoadingProgres()->SetValueWithoutNotify(progress());
  if (progress() > THRESHOLD && !loadingData()) {
    Log::Debug(Trim(log()));
    Log::Debug("loading data");
    EventsTrackingManager::SendEvent("Loading_Finished");
    // Set before LoadAllData, so a further report cannot start a second load.
    loadingData() = true;
    SaveManager::LoadAllData(
        [](int index) { MainThreadInvoker::InvokeInMainThread([index] { OnLoadingDone(index); }); });
  }
}

void LoadManager::OnLoadingDone(int scene) {
  SceneSwitch::SwitchToScene(scene);
  EventsTrackingManager::SendEvent("Game_Opened");
}

// The chosen language and the stored item picture versions go too, so those pictures count as out
// of date.
void LoadManager::ResetAll() {
  Services::Prefs().DeleteAll();
  SceneSwitch::SwitchToScene(1);
}

void LoadManager::ResetPlayer() {
  // A 400 can come before any game is loaded (the start-up pack check): there is no character to end
  // then, and the loading goes on to create one.
  if (!DataManager::state().status) {
    Log::Error("The game server refused a request before any game was loaded");
    return;
  }
  DataManager::state().status = "dead";
  SaveManager::SaveState(DataManager::state(), false);
  SceneSwitch::SwitchToScene(1);
}

// An event open in the save comes first; without one, a new event is requested only at step 0. At
// step 5 with no event nothing starts and the result is false.
bool LoadManager::Move() {
  IFirstTurn* turn = firstTurn();
  if (!turn) {
    Log::Error("LoadManager.Move: no turn controller in the scene");
    return false;
  }
  const State& state = DataManager::state();
  if (state.currentEvent > 0) {
    turn->LoadCurrentEvent();
    return true;
  }
  if (state.step == 0) {
    turn->NewEvent();
    return true;
  }
  return false;
}

void LoadManager::RemapReferences(const ObjectRemap& remap) {
  remap.Map(itemsManager);
  remap.Map(loadingProgress);
}
