// What the keys of a keyboard do in the game, whatever front-end reads them: a digit chooses the n-th
// variant (or presses the n-th control on a screen without variants), Continue finishes the typing or
// presses the screen's way on, Back closes the window on top (or opens the settings), History opens
// the story so far. Each finds its control by name among those a player can see and reach now, and
// presses it as a tap would. While the keyboard was the last thing used, the buttons show their keys.
#pragma once

#include <string_view>

#include "platform/engine/Notification.h"

enum class GameKey { Digit, Continue, Back, History };

class KeyCommands {
 public:
  // `digit` is 1..9 for GameKey::Digit. True when the key did something.
  static bool Press(GameKey key, int digit = 0);
  // Whether a key was used since the last tap or click: the buttons then show their keys.
  static bool KeyboardInUse();
  // A tap, a click or a touch: the key hints go.
  static void PointerUsed();
  // Raised with the new answer of `KeyboardInUse` when it changes.
  static Notification<bool>& KeyboardUseChanged();
  // Gives every control under `root` that a key presses the hint of its key.
  static void AddHints(class GameObject* root);
  // The hint a control shows while keys are in use ("1", "⏎"), or nothing.
  static std::string_view HintFor(std::string_view controlName);
};
