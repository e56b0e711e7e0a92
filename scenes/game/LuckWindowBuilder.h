// The luck boost windows of the game scene, opened for a chosen variant with a karma price: the price
// with pay and decline, and for a variant that depends on a figure, the figure and the chance as stars.
#pragma once

class GameObject;
class IncrLuckController;
class IncrLuckWithStats;

namespace gamescene {

struct PurchaseParts;

// `purchase` opens when the karma is short of the price, and closes with the window.
IncrLuckController* BuildLuckWindow(GameObject* root, const PurchaseParts& purchase);
IncrLuckWithStats* BuildLuckStatsWindow(GameObject* root, const PurchaseParts& purchase);

}  // namespace gamescene
