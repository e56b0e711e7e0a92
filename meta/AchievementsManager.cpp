#include "meta/AchievementsManager.h"

void AchievementsManager::CheckForAchievements() {}
