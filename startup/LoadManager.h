// The loading sequence of the loading scene: one progress bar for a three-second time share and the five
// start-up tasks, the load of the saved game once the bar passes its threshold, and a watchdog that
// reports a loading that takes too long. Also the two resets used from anywhere in the game.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Run.h"

class Slider;

// The turn controller of the game scene, as the loading sequence starts the first turn through it.
class IFirstTurn {
 public:
  virtual ~IFirstTurn() = default;
  // Asks the server for the next event.
  virtual void NewEvent() = 0;
  // Reopens the event restored from the save.
  virtual void LoadCurrentEvent() = 0;
};

class LoadManager : public Component {
 public:
  COMPONENT_CLONE(LoadManager)

  static constexpr float THRESHOLD = 0.94f;
  static constexpr float TIME_SHARE = 0.65f;
  static constexpr float TIME_SHARE_SECONDS = 3.0f;
  static constexpr double WATCHDOG_SECONDS = 12.0;

  // Names of the tasks not yet reported, in their starting order.
  static std::vector<std::string>& _thingsToLoad() { return Part()._thingsToLoad; }
  static float& progress() { return Part().progress; }
  static Ref<Slider>& LoadingProgres() { return Part().LoadingProgres; }
  static bool& loadingData() { return Part().loadingData; }
  static std::string& log() { return Part().log; }

  Ref<Object> itemsManager;  // set in the scene; the sequence does not use it
  Ref<Slider> loadingProgress;
  float time = 0.0f;
  bool logged = false;

  static void ReportProgress(float value, const std::string& msg, bool debug, const std::vector<std::string>& keys);
  static void OnLoadingDone(int scene);
  // Deletes every preference and opens the menu scene.
  static void ResetAll();
  // Ends the character in play: marks it dead, saves it and opens the menu scene.
  static void ResetPlayer();
  // Starts the first turn in the game scene through the registered turn controller; false when there is
  // none to start.
  static bool Move();
  // The game scene's turn controller registers itself while it lives.
  static IFirstTurn*& firstTurn() { return Part().firstTurn; }

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // The loading of the run.
  struct RunPart {
    std::vector<std::string> _thingsToLoad{"Localization", "RemoteConfig", "Version", "Achievements", "Auth"};
    float progress = 0.0f;
    Ref<Slider> LoadingProgres;
    bool loadingData = false;
    std::string log;
    IFirstTurn* firstTurn = nullptr;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
