// How the turn serves the folders below it during a run: every localized text passes through the turn's
// templating, and a loaded save gives the letter its latest pieces. Part of linking a run (LinkGame).
#pragma once

void LinkTurn();
