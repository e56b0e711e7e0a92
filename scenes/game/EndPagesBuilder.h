// The end pages of the game scene: the summary of a finished sentence with the way to a new life, and
// the endless mode's page with its score and the way back to the menu.
#pragma once

class FinalEndlessPage;
class FinalPageController;
class GameObject;

namespace gamescene {

FinalPageController* BuildFinalPage(GameObject* root);
FinalEndlessPage* BuildFinalEndlessPage(GameObject* root);

}  // namespace gamescene
