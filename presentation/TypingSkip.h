// The player's wish to see typed-out texts whole at once (a tap, Enter in the console, Enter or Space in
// the window). Front-ends pass the player's wish through `RequestByPlayer`, which the settings window's
// switch "skipTyping" can turn off; a typing routine notes `requests()` when it starts and shows the rest
// of its text as soon as the count has moved on.
#pragma once

#include "platform/engine/Notification.h"

class TypingSkip {
 public:
  // The preference of the settings window's switch: 1 (or missing) lets a tap or a key skip typing.
  static constexpr const char* PREF_KEY = "skipTyping";

  static void Request();
  // A skip asked for by the player's tap or key: counted only while the switch is on. True when counted.
  static bool RequestByPlayer();
  static bool AllowedByPlayer();
  // How many skips were asked for since the program started.
  static long long requests();
  // Whether a skip came after a routine saw `seen` requests.
  static bool RequestedSince(long long seen) { return requests() != seen; }
  static Notification<>& requested();
};
