// How the meta-game follows the folders below it during a run: the achievements are checked as the
// results of an answer are prepared and as a sentence ends, the years served come back with a loaded
// save, the endless record goes to the leaderboard, and a released character's new life offers the rating
// page. Part of linking a run (LinkGame).
#pragma once

void LinkMeta();
