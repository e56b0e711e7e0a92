// The character's inventory: the items held in a fixed set of slots framed as legal or illegal, the
// single-item view that opens on a tap, and throwing the selected item away.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Run.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/UiEvent.h"

class OneItem;

class InventoryManager : public Component {
 public:
  COMPONENT_CLONE(InventoryManager)

  // The last inventory window created; the shop refreshes it after a purchase.
  static InventoryManager*& instance() { return Run::Current().Get<RunPart>().instance; }

  int selected = 0;
  Ref<GameObject> inventory;  // slot i is its i-th child and carries a OneItem
  Ref<GameObject> Back;       // backdrop of the single-item view
  std::shared_ptr<Sprite> legal, illegal;
  std::shared_ptr<Sprite> legalBig, illegalBig;
  Ref<OneItem> singleItem;
  UiEvent<size_t> onSetUp;  // the number of slots in use after each set-up (the scene sizes the list to it)

  void SetUpInventory();
  void SingleItem(int i);
  void Remove();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override { instance() = this; }
  void OnEnable() override { SetUpInventory(); }
  void OnDestroy() override;

 private:
  struct RunPart {
    InventoryManager* instance = nullptr;
  };
};
