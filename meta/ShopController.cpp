/*
 * Shows the state's shop in slots, opens one item in a larger view and sells it. LoadShop points
 * `available` at the live list, SingleItem records an index into it and Buy looks that index up
 * through Selected, so LoadShop has to come first. A purchase moves the item in the live state,
 * then updates the cache, redraws the shop, saves and refreshes the inventory window. The event,
 * sound and animation follow only after the save.
 */
#include "meta/ShopController.h"

#include <algorithm>

#include <fmt/format.h>

#include "analytics/EventsTrackingManager.h"
#include "meta/InventoryManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "presentation/OneItem.h"
#include "presentation/SoundController.h"
#include "save/SaveManager.h"
#include "startup/ItemsManager.h"
#include "startup/LocalizationManager.h"
#include "story/rules/Limits.h"
#include "story/state/DataManager.h"

namespace {

// Takes the first item with `id` out of `from`; none when no item has it.
std::optional<Item> TakeFirst(List<Item>& from, std::int32_t id) {
  if (!from) return std::nullopt;
  const auto found = std::find_if(from->begin(), from->end(), [id](const Item& item) { return item.id == id; });
  if (found == from->end()) return std::nullopt;
  // Copied out first, since the erase moves the later items down over this one.
  Item item = *found;
  from->erase(found);
  return item;
}

void Append(List<Item>& to, Item item) {
  // A character without any belongings may have no list yet; it is created for the first item.
  if (!to) to.emplace();
  to->push_back(std::move(item));
}

}  // namespace

void ShopController::LoadShop() {
  List<Item>& shop = DataManager::state().shop;
  // This points at the list itself, not at a copy or an element, so it survives the erase in Buy.
  // It must be set again if the state's shop is replaced, and is null when there is none.
  available = shop ? &*shop : nullptr;
  if (!content) {
    Log::Error("ShopController: the slot container is not set");
    return;
  }
  // The smaller number wins, so GetChild is not asked for a missing child. With shopSize 6, 8
  // children and 4 items, children 0 to 3 show, 4 and 5 are switched off, and 6 and 7 are left
  // untouched.
  const int slots = std::min(shopSize, static_cast<int>(content->childCount()));
  const int offered = available ? static_cast<int>(available->size()) : 0;
  if (offered > slots) {
    Log::Warning(fmt::format("The shop offers {} items and has {} slots: the rest are not shown", offered, slots));
  }
  for (int i = 0; i < slots; ++i) {
    GameObject* slot = content->GetChild(static_cast<size_t>(i));
    if (i >= offered) {
      slot->SetActive(false);
      continue;
    }
    const Item& item = (*available)[static_cast<size_t>(i)];
    if (auto* panel = slot->GetComponent<OneItem>()) {
      if (panel->Icon) panel->Icon->sprite = ItemsManager::LoadLarge(item.nameCode.value_or(""));
      if (panel->Name) panel->Name->text = LocalizationManager::Localize(item.nameCode.value_or(""));
      panel->ShowPrice(item.priceInStore);
    }
    slot->SetActive(true);
  }
}

// The bounds are checked again because the list may have shrunk since SingleItem: once the last of
// three items is bought, index 2 gives null.
const Item* ShopController::Selected() const {
  if (!available || selectedIndex < 0 || selectedIndex >= static_cast<int>(available->size())) return nullptr;
  return &(*available)[static_cast<size_t>(selectedIndex)];
}

void ShopController::SingleItem(int i) {
  if (!available || i < 0 || i >= static_cast<int>(available->size())) {
    Log::Warning(fmt::format("ShopController: no shop item {}", i));
    return;
  }
  selectedIndex = i;
  const Item& item = (*available)[static_cast<size_t>(i)];
  if (singleItem) {
    if (singleItem->Icon) singleItem->Icon->sprite = ItemsManager::LoadLarge(item.nameCode.value_or(""));
    if (singleItem->Name) singleItem->Name->text = LocalizationManager::Localize(item.descriptionCode.value_or(""));
    singleItem->ShowPrice(item.priceInStore);
  }
  if (Back) Back->gameObject()->SetSiblingIndex(1);
  // Clears the notices that a refused purchase may have left from an earlier item.
  if (noMoney) noMoney->SetActive(false);
  if (noRoom) noRoom->SetActive(false);
  if (singleItem) singleItem->gameObject()->SetActive(true);
}

void ShopController::Buy() {
  const Item* selected = Selected();
  if (!selected) {
    Log::Warning(fmt::format("ShopController: no shop item {} to buy", selectedIndex));
    return;
  }
  // Price and id are copied now because `selected` points into the shop's vector, whose items
  // shift when one is taken out below.
  const std::int32_t price = selected->priceInStore;
  const std::int32_t id = selected->id;
  // Money equal to the price is enough: 50 buys an item at 50 and leaves 0.
  if (DataManager::Money() < price) {
    if (noMoney) noMoney->SetActive(true);
    return;
  }
  // Past the most a character may hold, the next story request would be refused and the game lost.
  if (const List<Item>& held = DataManager::state().inventory; held && held->size() >= Rules::MOST_ITEMS_BOUGHT_INTO) {
    // Holding exactly the limit already refuses, as the purchase would add one more. Nothing has
    // changed by this point, so no money or item has to be given back.
    if (noRoom) noRoom->SetActive(true);
    return;
  }
  // The first item of that kind moves, whichever copy was shown: copies of one kind are alike.
  std::optional<Item> bought = TakeFirst(DataManager::state().shop, id);
  // The belongings get a copy, as the cache edit and the event below still read `bought`.
  if (bought) Append(DataManager::state().inventory, *bought);
  // The price, the shop and the belongings reach the cache in one write.
  DataManager::Money(DataManager::Money() - price, [id, &bought](::State& cached) {
    // `bought` is captured by reference, so this edit has to run before Buy returns.
    if (!bought) return;
    TakeFirst(cached.shop, id);
    Append(cached.inventory, *bought);
  });
  LoadShop();
  if (!bought) return;  // not reached: the selected item itself has the id
  SaveManager::SaveState(DataManager::state(), false);
  // With no inventory window registered there is nothing to refresh; one that is enabled later
  // draws the new item by itself.
  if (InventoryManager* inventory = InventoryManager::instance()) inventory->SetUpInventory();

  EventsTrackingManager::SendEventWithParameters(BUY_EVENT, {{"Category", bought->category.value_or("")}}, false);
  if (soundController) soundController->PlaySound(buyClip);
  if (singleAnim) singleAnim->Play(BUY_STATE);
}

void ShopController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(content);
  remap.Map(Back);
  remap.Map(singleItem);
  remap.Map(noMoney);
  remap.Map(noRoom);
  remap.Map(singleAnim);
  remap.Map(soundController);
}
