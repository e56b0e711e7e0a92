#include "scenes/Scenes.h"

#include "platform/engine/Engine.h"

namespace {

// Each scene starts from a root canvas object; the scene's components are added under it.
void BuildEmpty(const char* canvasName) { GameObject::Create(canvasName); }

}  // namespace

void RegisterScenes() {
  SceneManager::RegisterScene(static_cast<int>(SceneIndex::Loading), "Loading", [] { BuildEmpty("LoadingCanvas"); });
  SceneManager::RegisterScene(static_cast<int>(SceneIndex::Menu), "Menu", [] { BuildEmpty("MenuCanvas"); });
  SceneManager::RegisterScene(static_cast<int>(SceneIndex::Game), "Game", [] { BuildEmpty("GameCanvas"); });
}
