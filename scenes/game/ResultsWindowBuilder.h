// The results window of the game scene: the page of rows that show what the answer changed, the
// sub-windows that follow it one by one (a new title, a nickname, the end of the game, a quest's prize,
// an endless year, ...), and the continue control that walks through them.
#pragma once

class GameObject;
class ResultWindowController;

namespace gamescene {

ResultWindowController* BuildResultsWindow(GameObject* root);

}  // namespace gamescene
