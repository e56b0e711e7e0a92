// The settings window of the menu: the sound and music switches (preferences the sound controller
// obeys), the reader's comforts (the text speed of every typing window, and whether a tap or a key shows
// a text whole), the reset button behind a confirmation, and the link to the game's store page.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/Toggle.h"

class LocalizationText;

class SettingsWindowController : public Component {
 public:
  COMPONENT_CLONE(SettingsWindowController)

  Ref<GameObject> moveTo;  // shown in debug builds only; may be unset
  Ref<Toggle> soundToggle;
  Ref<Toggle> musicToggle;
  Ref<Toggle> skipTypingToggle;         // may be unset
  Ref<Toggle> voiceToggle;              // reads the game aloud; off until switched on; may be unset
  Ref<LocalizationText> textSpeedName;  // the chosen text speed's name; may be unset

  // Stores the switch's value in the preference `key` (1 on, 0 off) whenever it changes, and sets it
  // from the preference (missing means on) without raising the change.
  void InitToggle(Toggle* t, const std::string& key, int missing = 1);
  // Bound to the reset button: asks the player first. In a debug build or the development environment
  // it then clears everything; otherwise it ends the current character.
  void ResetAll();
  // What the confirmed reset does.
  static void Reset();
  // Bound to the rate button.
  void RateApp();
  // Bound to the text speed's row: the next speed, from instant back to the slowest.
  void NextTextSpeed();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void ShowTextSpeed();
};
