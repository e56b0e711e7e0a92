// The variant window of the game scene: the event's story typed out on a panel and, under it, the
// buttons of the variants the character may choose and the entries of those still locked.
#pragma once

class DialogWindowController;
class GameObject;

namespace gamescene {

struct PurchaseParts;

// `purchase` opens when a chosen variant costs more money than the character has.
DialogWindowController* BuildVariantWindow(GameObject* root, const PurchaseParts& purchase);

}  // namespace gamescene
