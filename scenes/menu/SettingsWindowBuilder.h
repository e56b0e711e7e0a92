// The menu's settings window and the control in the menu's corner that opens it.
#pragma once

class GameObject;
class SettingsWindowController;
class SoundController;

namespace menuscene {

SettingsWindowController* BuildSettingsWindow(GameObject* canvas, SoundController* sound);

}  // namespace menuscene
