// The player's wish to see typed-out texts whole at once (Enter in the console, Enter or Space in the
// window). Front-ends raise it; a typing routine notes `requests()` when it starts and shows the rest of
// its text as soon as the count has moved on.
#pragma once

#include "platform/engine/Notification.h"

class TypingSkip {
 public:
  static void Request();
  // How many skips were asked for since the program started.
  static long long requests();
  // Whether a skip came after a routine saw `seen` requests.
  static bool RequestedSince(long long seen) { return requests() != seen; }
  static Notification<>& requested();
};
