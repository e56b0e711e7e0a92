/*
 * Draws the held items into a fixed set of slots, opens one of them in a larger view and throws
 * the selected one away. An item is addressed by its position in the state's inventory, so the
 * slot number, the argument of SingleItem and `selected` all mean the same entry until a removal
 * shifts the later ones. Remove changes the live state, then the cached copy, then the save, and
 * redraws last.
 */
#include "meta/InventoryManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "presentation/OneItem.h"
#include "save/SaveManager.h"
#include "startup/ItemsManager.h"
#include "startup/LocalizationManager.h"
#include "story/state/DataManager.h"

namespace {

// Null for a missing list, a negative index or one past the last item. The pointer leads into the
// live vector, so use it before anything is added or erased there.
const Item* Held(int i) {
  const List<Item>& inventory = DataManager::state().inventory;
  if (!inventory || i < 0 || i >= static_cast<int>(inventory->size())) return nullptr;
  return &(*inventory)[static_cast<size_t>(i)];
}

bool IsLegal(const Item& item) { return ItemsManager::CheckIsLegal(item.category.value_or("")); }

}  // namespace

// A newer window may have registered itself in Awake already; only the window still registered
// clears the pointer, so the newer one stays reachable.
void InventoryManager::OnDestroy() {
  if (instance() == this) instance() = nullptr;
}

void InventoryManager::SetUpInventory() {
  if (!inventory) {
    Log::Error("InventoryManager: the slot container is not set");
    return;
  }
  const List<Item>& held = DataManager::state().inventory;
  const size_t count = held ? held->size() : 0;
  const size_t slots = inventory->childCount();
  if (count > slots) {
    Log::Warning(fmt::format("The character holds {} items and the inventory has {} slots: the rest are not shown",
                             count, slots));
  }
  // With 3 items and 8 slots, children 0 to 2 are filled and 3 to 7 switched off; with 10 items
  // the first 8 show and onSetUp carries 8.
  for (size_t i = 0; i < slots; ++i) {
    GameObject* slot = inventory->GetChild(i);
    if (i >= count) {
      slot->SetActive(false);
      continue;
    }
    const Item& item = (*held)[i];
    if (auto* panel = slot->GetComponent<OneItem>()) {
      if (panel->Icon) panel->Icon->sprite = ItemsManager::LoadLarge(item.nameCode.value_or(""));
      if (panel->Name) panel->Name->text = LocalizationManager::Localize(item.nameCode.value_or(""));
      if (panel->Background) panel->Background->sprite = IsLegal(item) ? legal : illegal;
    }
    slot->SetActive(true);
  }
  onSetUp.Raise(std::min(count, slots));
}

void InventoryManager::SingleItem(int i) {
  const Item* item = Held(i);
  if (!item) {
    Log::Warning(fmt::format("InventoryManager: no inventory item {}", i));
    return;
  }
  selected = i;
  if (singleItem) {
    if (singleItem->Background) singleItem->Background->sprite = IsLegal(*item) ? legalBig : illegalBig;
    if (singleItem->Icon) singleItem->Icon->sprite = ItemsManager::LoadLarge(item->nameCode.value_or(""));
    if (singleItem->Name) singleItem->Name->text = LocalizationManager::Localize(item->descriptionCode.value_or(""));
  }
  if (Back) Back->SetSiblingIndex(1);
  if (singleItem) singleItem->gameObject()->SetActive(true);
}

void InventoryManager::Remove() {
  const Item* item = Held(selected);
  if (!item) {
    Log::Warning(fmt::format("InventoryManager: no inventory item {} to remove", selected));
    return;
  }
  // Copied before the erase, after which `item` would point at the following entry or past the
  // end.
  const std::int32_t id = item->id;
  std::vector<Item>& held = *DataManager::state().inventory;
  held.erase(held.begin() + selected);
  // The cached copy is the body of the next story request: without the removal there, the server would
  // hand the item back with its next answer.
  DataManager::Cache().Do([id, at = static_cast<size_t>(selected)](::State cached) {
    if (!cached.inventory) return cached;
    std::vector<Item>& copy = *cached.inventory;
    // The same position is tried first and confirmed by id, so that among equal ids the matching
    // copy goes: with ids 7, 4, 7 and position 2, the last 7 is removed. If the lists differ
    // there, the first item with the id goes instead.
    if (at < copy.size() && copy[at].id == id) {
      copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (const auto found = std::find_if(copy.begin(), copy.end(), [id](const Item& x) { return x.id == id; });
               found != copy.end()) {
      copy.erase(found);
    }
    return cached;
  });
  SaveManager::SaveState(DataManager::state(), false);
  SetUpInventory();
}

void InventoryManager::RemapReferences(const ObjectRemap& remap) {
  remap.Map(inventory);
  remap.Map(Back);
  remap.Map(singleItem);
}
