// The prison shop: the items on offer in a fixed set of slots, the single-item view that opens on a tap,
// and the purchase, which moves the item from the shop to the inventory in the state and in its cached
// copy, takes the money and saves. No server request is made: the next story request carries the change.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"
#include "story/records/Records.h"

class Animator;
class OneItem;
class SoundController;

class ShopController : public Component {
 public:
  COMPONENT_CLONE(ShopController)

  // The state of `singleAnim` played after a purchase.
  static constexpr const char* BUY_STATE = "Buy";
  static constexpr const char* BUY_EVENT = "Buy_Item";

  int shopSize = 0;
  Ref<GameObject> content;  // slot i is its i-th child and carries a OneItem
  Ref<RectTransform> Back;  // backdrop of the single-item view
  Ref<OneItem> singleItem;
  Ref<GameObject> noMoney;
  Ref<GameObject> noRoom;  // the belongings are full: the server would refuse the character
  Ref<Animator> singleAnim;
  Ref<SoundController> soundController;
  std::string buyClip;

  // The game state holder's shop list itself (null until the shop is loaded).
  std::vector<Item>* available = nullptr;
  int selectedIndex = 0;

  void LoadShop();
  void SingleItem(int i);
  void Buy();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override { LoadShop(); }

 private:
  const Item* Selected() const;
};
