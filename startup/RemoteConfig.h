// The two remote values of the game, read at start: the lowest application version that may still run
// ("critical_version") and the promotional character's flag ("custom_state"). Once read, the version gate
// checks the application and the loading sequence hears of it.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Run.h"

class IRemoteConfig;
class VersionComparer;

class RemoteConfig : public Component {
  // The remote flags of the run.
  struct Flags {
    bool CustomName = false;
  };

 public:
  COMPONENT_CLONE(RemoteConfig)

  static constexpr std::int64_t DEFAULT_CRITICAL_VERSION = 111;
  static constexpr std::int64_t DEFAULT_CUSTOM_STATE = 0;
  static constexpr std::int64_t MINIMUM_FETCH_INTERVAL_MS = 3600000;

  static bool& CustomName() { return Run::Current().Get<Flags>().CustomName; }

  Ref<VersionComparer> versionComparer;  // set in the scene
  IRemoteConfig* config = nullptr;       // the service's default instance, taken at start

  // Fetches and activates the remote values when the network is reachable (otherwise the defaults or the
  // values activated earlier apply), then calls onLoad and reports "RemoteConfig" to the loading.
  Routine LoadValues(std::function<void()> onLoad);

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Start() override;

 private:
  Routine Init();
  void OnLoad();
};
