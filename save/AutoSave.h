// Forces a save, cloud node included, when the application goes to the background or quits: the moments
// after which the player may never come back to this run. It also gives a failed cloud write its retry.
#pragma once

#include "platform/engine/Component.h"

class AutoSave : public Component {
 public:
  COMPONENT_CLONE(AutoSave)

 protected:
  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
};
