// The game service's achievements as the game reports them. (For now the check after each answer
// does nothing; the tables come with the achievements work.)
#pragma once

class AchievementsManager {
 public:
  static void CheckForAchievements();
};
