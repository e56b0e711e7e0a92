// Switching scenes behind a curtain: the curtain fades in, the next scene loads in the background with its
// activation held, the game scene also waits until its pictures are cached, then the scene activates and
// the curtain fades out. One instance lives for the whole run; switches in progress are never cancelled.
#pragma once

#include "ostrel/Singleton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class GameObject;
class Image;

class SceneSwitch : public Ostrel::Singleton<SceneSwitch> {
 public:
  COMPONENT_CLONE(SceneSwitch)

  static constexpr int GAME_SCENE = 2;
  static constexpr float ACTIVATION_PROGRESS = 0.899f;
  static constexpr float REQUIREMENTS_LOG_AFTER = 10.0f;

  Ref<Image> curtain;
  Ref<GameObject> loadingIndicator;
  float fadeTime = 0.5f;

  // A switch with no extra delay. Without a switch instance (tests, tools) the scene loads at once.
  static void SwitchToScene(int index);
  // A switch that waits at least `delay` seconds before the scene may activate.
  static void SwitchToSceneAsync(int index, float delay);
  // The game scene's pictures are ready: backgrounds cached and item pictures downloaded.
  static bool CheckRequirements();

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  Routine LoadSceneAsync(int index, float delay);
};
