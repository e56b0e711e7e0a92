// The loading sequence of the loading scene, and the two resets used from anywhere in the game. (For
// now only the player reset and the task reports; the sequence comes with the start-up work.)
#pragma once

#include <string>
#include <vector>

class LoadManager {
 public:
  // Ends the character in play: marks it dead, saves it and opens the menu scene.
  static void ResetPlayer();
  static void ReportProgress(float value, const std::string& msg, bool debug, const std::vector<std::string>& keys);
};
