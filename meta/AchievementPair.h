// One story tag that progresses one game-service achievement.
#pragma once

#include <string>

struct AchievementPair {
  std::string tag;
  std::string googleKey;
};
