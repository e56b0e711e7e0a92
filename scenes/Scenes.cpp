/*
 * Ties each SceneIndex value to a name and a builder; the builders are wrapped in lambdas for the
 * scene manager to run.
 */
#include "scenes/Scenes.h"

#include "platform/engine/Engine.h"
#include "scenes/GameScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/MenuScene.h"

void RegisterScenes() {
  SceneManager::RegisterScene(static_cast<int>(SceneIndex::Loading), "Loading", [] { BuildLoadingScene(); });
  SceneManager::RegisterScene(static_cast<int>(SceneIndex::Menu), "Menu", [] { BuildMenuScene(); });
  SceneManager::RegisterScene(static_cast<int>(SceneIndex::Game), "Game", [] { BuildGameScene(); });
}
