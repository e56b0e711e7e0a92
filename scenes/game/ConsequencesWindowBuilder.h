// The consequences window of the game scene: the outcome of the chosen variant typed out on a panel,
// and the control that goes on to the results.
#pragma once

class ConsequensesWindowController;
class GameObject;

namespace gamescene {

ConsequensesWindowController* BuildConsequencesWindow(GameObject* root);

}  // namespace gamescene
