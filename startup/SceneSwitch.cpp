#include "startup/SceneSwitch.h"

#include "platform/engine/Engine.h"

void SceneSwitch::SwitchToScene(int index) {
  if (Engine::TryCurrent()) SceneManager::LoadScene(index);
}
