#include "startup/LoadManager.h"

#include "platform/log/Log.h"
#include "save/SaveManager.h"
#include "startup/SceneSwitch.h"
#include "story/state/DataManager.h"

void LoadManager::ResetPlayer() {
  // A 400 can come before any game is loaded (the start-up pack check): there is no character to end
  // then, and the loading goes on to create one.
  if (!DataManager::state.status) {
    Log::Error("The game server refused a request before any game was loaded");
    return;
  }
  DataManager::state.status = "dead";
  SaveManager::SaveState(DataManager::state, false);
  SceneSwitch::SwitchToScene(1);
}

void LoadManager::ReportProgress(float, const std::string&, bool, const std::vector<std::string>&) {}
