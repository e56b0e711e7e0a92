// The letter screen of the game scene: the sheet where the player types the addressee's name and the
// letter is typed out, its share and close controls, the share quest's reward card, and the letter's
// picture, drawn off screen by its own camera when the letter is shared.
#pragma once

class GameObject;
class LetterController;

namespace gamescene {

// The screen, off until opened; closing it switches it off.
GameObject* BuildLetterScreen(GameObject* root);

}  // namespace gamescene
