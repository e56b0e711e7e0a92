// The purchase panel of the game scene: opened when a variant costs more money or karma than the
// character has, on the tab of what is short.
#pragma once

class Button;
class FolderSwitch;
class GameObject;

namespace gamescene {

struct PurchaseParts {
  GameObject* panel = nullptr;
  FolderSwitch* folder = nullptr;
  Button* shop = nullptr;  // on the money tab; the scene binds it to the shop window
};

PurchaseParts BuildPurchasePanel(GameObject* root);

}  // namespace gamescene
