// A scene-bound starter of scene switches, bound to buttons: each switch waits its fixed delay.
#pragma once

#include "platform/engine/Component.h"

class SceneLoader : public Component {
 public:
  COMPONENT_CLONE(SceneLoader)

  float delay = 2.4f;

  void LoadScene(int index);
};
