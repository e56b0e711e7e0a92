/*
 * Applies the service settings, then the defaults, then fetches the remote values and hands them
 * to the game. Each step waits until the service has called back, so the order is fixed: the
 * defaults are in place before OnLoad can read a value. Init passes OnLoad to LoadValues, which
 * runs it whether the fetch succeeded, failed or was skipped. Progress is reported last, after the
 * version gate has been asked.
 */
#include "startup/RemoteConfig.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"
#include "startup/LoadManager.h"
#include "startup/VersionComparer.h"

void RemoteConfig::Start() { StartCoroutine(Init()); }

Routine RemoteConfig::Init() {
  config = &OutsideServices::RemoteConfig();
  // Completions may come late or on another thread; the flags they set are shared, never this frame's locals.
  auto applied = std::make_shared<bool>(false);
  // The raw pointer stays valid across the wait because this frame keeps its own share of the
  // flag.
  bool* appliedFlag = applied.get();
  RemoteConfigSettings settings;
  settings.minimumFetchIntervalInMilliseconds = MINIMUM_FETCH_INTERVAL_MS;
  config->SetConfigSettings(settings, [applied] { *applied = true; });
  co_await WaitUntil([appliedFlag] { return *appliedFlag; });

  auto defaulted = std::make_shared<bool>(false);
  bool* defaultedFlag = defaulted.get();
  config->SetDefaults({{"critical_version", std::to_string(DEFAULT_CRITICAL_VERSION)},
                       {"custom_state", std::to_string(DEFAULT_CUSTOM_STATE)}},
                      [defaulted] { *defaulted = true; });
  co_await WaitUntil([defaultedFlag] { return *defaultedFlag; });

  co_await LoadValues([this] { OnLoad(); });
}

Routine RemoteConfig::LoadValues(std::function<void()> onLoad) {
  // LoadValues is public, so it may run before Init has taken the service.
  if (!config) config = &OutsideServices::RemoteConfig();
  if (Services::App().InternetReachability() != NetworkReachability::NotReachable) {
    auto answered = std::make_shared<bool>(false);
    auto activated = std::make_shared<bool>(false);
    bool* answeredFlag = answered.get();
    // The result is written before the answered flag, since that flag is what lets the routine go
    // on and read it.
    config->FetchAndActivate([answered, activated](bool ok) {
      *activated = ok;
      *answered = true;
    });
    co_await WaitUntil([answeredFlag] { return *answeredFlag; });
    // A failed fetch goes on as if there were no network: the defaults or the last activated values.
    if (!*activated) Log::Warning("Remote values were not fetched; the defaults or the last activated values apply");
  }
  if (onLoad) onLoad();
  LoadManager::ReportProgress(0.05f, "RemoteConfigValuesFetched", true, {"RemoteConfig"});
}

void RemoteConfig::OnLoad() {
  // Only 1 turns the flag on; the default 0 leaves it off.
  CustomName() = config->GetValue("custom_state").LongValue() == 1;
  if (versionComparer) {
    versionComparer->CheckVersion(config->GetValue("critical_version").LongValue());
  } else {
    Log::Error("RemoteConfig: no version gate in the scene");
  }
}

void RemoteConfig::RemapReferences(const ObjectRemap& remap) { remap.Map(versionComparer); }
