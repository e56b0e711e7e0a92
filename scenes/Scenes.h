// The application's scenes, addressed by index, and their registration with the engine.
#pragma once

enum class SceneIndex { Loading = 0, Menu = 1, Game = 2 };

// Registers the builders of every scene with the current engine.
void RegisterScenes();
