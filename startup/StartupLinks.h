// How start-up answers the folders below it during a run: a refused character ends through the loading
// sequence, the promotional character follows the interface language and the remote flag, and the save
// manager's dialog texts come from the localization. Part of linking a run (LinkGame).
#pragma once

void LinkStartup();
