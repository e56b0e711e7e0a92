/*
 * Keeps its object alive across scene loads, gives the cloud sender its call each frame and forces
 * a save on pause and quit.
 */
#include "save/AutoSave.h"

#include "platform/engine/GameObject.h"
#include "save/CloudSaveSender.h"
#include "save/SaveManager.h"

void AutoSave::Awake() { GameObject::DontDestroyOnLoad(gameObject()); }

void AutoSave::Update() { CloudSaveSender::Update(); }

void AutoSave::OnApplicationPause(bool paused) {
  if (paused) SaveManager::Save(true);
}

void AutoSave::OnApplicationQuit() { SaveManager::Save(true); }
