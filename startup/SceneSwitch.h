// Switching scenes behind the curtain. (For now a plain switch; the curtain comes with the start-up
// work.)
#pragma once

class SceneSwitch {
 public:
  static void SwitchToScene(int index);
};
