// The links between the game's folders for a run: each folder above subscribes to the notifications of
// the folders below it and hands them the few links they call up through. The program and every test
// that plays a whole game link the run before its first scene loads.
#pragma once

void LinkGame();
