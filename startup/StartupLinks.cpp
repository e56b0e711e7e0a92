/*
 * Fills the hooks that lower folders call. The promotional hook is a function, so language and
 * flag are read at each call, not at linking.
 */
#include "startup/StartupLinks.h"

#include "save/SaveManager.h"
#include "startup/LoadManager.h"
#include "startup/LocalizationManager.h"
#include "startup/RemoteConfig.h"
#include "story/client/Requests.h"

void LinkStartup() {
  Requests::Refused().Add([] { LoadManager::ResetPlayer(); });
  Requests::promoWanted() = [] { return LocalizationManager::Language() == "ru" && RemoteConfig::CustomName(); };
  SaveManager::links().localize = [](const std::string& key) { return LocalizationManager::Localize(key); };
}
