// The shop and the inventory windows of the game scene: a card of item slots each, the single-item view
// that a tap on a slot opens (with the purchase or the throwing away), and their close controls.
#pragma once

class GameObject;
class InventoryManager;
class ShopController;
class SoundController;

namespace gamescene {

struct ShopWindows {
  GameObject* shop = nullptr;
  GameObject* inventory = nullptr;
  ShopController* shopController = nullptr;
  InventoryManager* inventoryManager = nullptr;
};

// Both windows, off until opened. The inventory is built first: the shop refreshes it after a purchase.
ShopWindows BuildShopWindows(GameObject* root, SoundController* sound);

// Brings a window in above everything else of the scene (the shop opens over the results and the
// purchase panel too).
void OpenOnTop(GameObject* window);

}  // namespace gamescene
