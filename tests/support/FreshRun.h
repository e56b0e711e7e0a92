// The game's process-wide state back where a new run starts it, with the run's folders linked; files and
// preferences stay. Tests and benchmarks that play several "runs" in one process call it between them.
#pragma once

#include "meta/AchievementsManager.h"
#include "save/CloudAuth.h"
#include "save/DatabaseHandler.h"
#include "save/SaveManager.h"
#include "scenes/GameLinks.h"
#include "startup/BGSwitch.h"
#include "startup/ItemsManager.h"
#include "startup/LoadManager.h"
#include "startup/LocalizationManager.h"
#include "startup/RemoteConfig.h"
#include "story/state/DataManager.h"

inline void ForgetTheRun() {
  LoadManager::ResetLoading();
  SaveManager::data.reset();
  DataManager::Reset();
  AchievementsManager::Reset();
  DatabaseHandler::Database(nullptr);
  DatabaseHandler::userId = "";
  ItemsManager::ResetCache();
  BGSwitch::ResetCache();
  LocalizationManager::Reset();
  RemoteConfig::CustomName = false;
  CloudAuth::Install(nullptr);
  LinkGame();
}
