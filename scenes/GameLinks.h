// The links between the game's folders for a run: each folder above subscribes to the notifications of
// the folders below it and hands them the few links they call up through. Once per run, as the run
// starts: the program and the game's tests make it the linker of every run (Run::SetLinker).
#pragma once

void LinkGame();
