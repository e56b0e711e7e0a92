// The history window of the game scene: the story so far of the sentence on a card, in a list that
// scrolls, with its close control over the forward button. Opened from the status panel or a key.
#pragma once

class GameObject;
class HistoryController;

namespace gamescene {

HistoryController* BuildHistoryWindow(GameObject* root);

}  // namespace gamescene
