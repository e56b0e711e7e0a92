// The purchase panel of the game scene: opened when a variant costs more money or karma than the
// character has, on the tab of what is short. Each tab offers a video for a prize and four packs.
#pragma once

class AdsPrizeCounter;
class Button;
class FolderSwitch;
class GameObject;
class IAPManager;

namespace gamescene {

struct PurchaseParts {
  GameObject* panel = nullptr;
  FolderSwitch* folder = nullptr;
  Button* shop = nullptr;  // on the money tab; the scene binds it to the shop window
  IAPManager* iap = nullptr;
  AdsPrizeCounter* moneyPrize = nullptr;
  AdsPrizeCounter* karmaPrize = nullptr;
};

PurchaseParts BuildPurchasePanel(GameObject* root);

}  // namespace gamescene
