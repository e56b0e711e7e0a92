/*
 * Passes a button's scene index and the set delay to SceneSwitch.
 */
#include "startup/SceneLoader.h"

#include "startup/SceneSwitch.h"

void SceneLoader::LoadScene(int index) { SceneSwitch::SwitchToSceneAsync(index, delay); }
