// The status panel of the game scene, where a turn begins and ends: the card with rank and term, the
// quest tab with its list, the buttons of the character file, the shop, the belongings and the letter, and the
// forward button.
#pragma once

class Activator;
class Button;
class GameObject;
class InfoController;

namespace gamescene {

struct StatusParts {
  InfoController* info = nullptr;
  Button* forward = nullptr;
  Activator* questFolder = nullptr;
  // Bound by the scene to the windows they open.
  Button* shop = nullptr;
  Button* inventory = nullptr;
  Button* letter = nullptr;
  Button* history = nullptr;
};

// The character file (the player's and the cellmate's cards), off until its button opens it.
GameObject* BuildCharacterFile(GameObject* root);

// The panel, parked above the canvas until the turn brings it in; its file button opens
// `characterFile`.
StatusParts BuildStatusPanel(GameObject* root, GameObject* characterFile);

}  // namespace gamescene
