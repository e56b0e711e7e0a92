// The shop and the inventory on slots built the way a scene builds them: purchases against the money, the
// two-copies rule, the last item, throwing away, and the cached state that the next story request carries.
#include <gtest/gtest.h>

#include "analytics/EventsTrackingManager.h"
#include "meta/InventoryManager.h"
#include "meta/ShopController.h"
#include "platform/anim/Animator.h"
#include "presentation/OneItem.h"
#include "story/rules/Limits.h"
#include "tests/meta/MetaFixture.h"

namespace {

// The description code is built from the name code, so "tea" also gives "tea_desc". The tests use
// the pair to tell a slot in the list, which shows the name, from the single-item view, which
// shows the description in its Name text.
Item MakeItem(std::int32_t id, std::string code, std::int32_t price, std::string category = "food") {
  Item item;
  item.id = id;
  item.nameCode = code;
  item.descriptionCode = code + "_desc";
  item.category = std::move(category);
  item.priceInStore = price;
  return item;
}

// A list that is not set reads as an empty one here, so a comparison with {} cannot tell the two
// apart. Order is kept, because the tests check which copy left as well as how many remain.
std::vector<std::int32_t> Ids(const List<Item>& items) {
  std::vector<std::int32_t> ids;
  if (items) {
    for (const Item& item : *items) ids.push_back(item.id);
  }
  return ids;
}

// Fixture that wires a shop window and an inventory window by hand. A test calls Build first,
// since shop and inventory are null until then, and then acts as a player would: SingleItem(i)
// selects a slot, and Buy or Remove acts on that selection.
class ShopTest : public MetaFixture {
 protected:
  static constexpr int kShopSlots = 3;
  static constexpr int kInventorySlots = 4;

  GameObject* holder = nullptr;
  ShopController* shop = nullptr;
  InventoryManager* inventory = nullptr;
  std::vector<AnalyticsEvent> sent;
  // Declared after sent, so it is destroyed before the vector its callback writes to.
  Subscription listener{EventsTrackingManager::EventSent(), [this](const AnalyticsEvent& e) { sent.push_back(e); }};

  std::shared_ptr<Sprite> legal = Sprite::Create(nullptr, "legal");
  std::shared_ptr<Sprite> illegal = Sprite::Create(nullptr, "illegal");

  // Builds the parts a OneItem needs: an icon child, a background on the slot itself and a text
  // child for the name. Inventory slots pass withPrice as false and leave Price unset.
  static OneItem* Slot(GameObject* parent, const std::string& name, bool withPrice) {
    GameObject* slot = GameObject::Create(name, parent);
    auto* item = slot->AddComponent<OneItem>();
    item->Icon = GameObject::Create("Icon", slot)->AddComponent<Image>();
    item->Background = slot->AddComponent<Image>();
    item->Name = GameObject::Create("Name", slot)->AddComponent<::Text>();
    // The price text sits one level below Price rather than on it, and the tests read it through
    // PriceText().
    if (withPrice) {
      item->Price = GameObject::Create("Price", slot);
      GameObject::Create("PriceText", item->Price.get())->AddComponent<::Text>();
    }
    return item;
  }

  // Puts the state in place first and builds the windows around it afterwards. The tests read
  // filled slots right after Build without any load call, so activating the holder at the end is
  // what makes the windows show the state. It can be called again within one test, as the purchase
  // cases do.
  void Build(State state) {
    // The argument is moved from here, so the cache below has to be filled from
    // DataManager::state() and not from the parameter.
    DataManager::state() = std::move(state);
    // Starts from a blank save, so an inventory found there later was written by the purchase or
    // removal under test and not by an earlier case.
    SaveManager::data() = SaveData{};
    DataManager::Cache().State(DataManager::state());
    // Each build gets its own holder; an earlier one goes out of the way.
    if (holder) holder->SetActive(false);
    holder = GameObject::Create("Windows", root);
    // Kept inactive while the components are added and their fields assigned; they must not come
    // to life before their slots, sprites and buttons are in place.
    holder->SetActive(false);
    GameObject* invWindow = GameObject::Create("Inventory", holder);
    inventory = invWindow->AddComponent<InventoryManager>();
    inventory->inventory = GameObject::Create("Slots", invWindow);
    for (int i = 0; i < kInventorySlots; ++i) Slot(inventory->inventory.get(), "I" + std::to_string(i), false);
    inventory->Back = GameObject::Create("Back", invWindow);
    inventory->singleItem = Slot(invWindow, "Single", false);
    // The small and the big frame share one sprite, so a slot and the single-item view can both be
    // compared with the same legal or illegal pointer.
    inventory->legal = inventory->legalBig = legal;
    inventory->illegal = inventory->illegalBig = illegal;

    GameObject* shopWindow = GameObject::Create("Shop", holder);
    shop = shopWindow->AddComponent<ShopController>();
    shop->content = GameObject::Create("Slots", shopWindow);
    for (int i = 0; i < kShopSlots; ++i) Slot(shop->content.get(), "S" + std::to_string(i), true);
    shop->shopSize = kShopSlots;
    shop->Back = RectTransform::Ensure(GameObject::Create("Back", shopWindow));
    shop->singleItem = Slot(shopWindow, "Single", true);
    shop->noMoney = GameObject::Create("NoMoney", shopWindow);
    // Hidden at the start, so finding it active after Buy means that Buy showed it.
    shop->noMoney->SetActive(false);
    auto* anim = shop->singleItem->gameObject()->AddComponent<Animator>();
    anim->AddState("Idle", 0, true);
    // The purchase test reads the current state name straight after Buy, with no frames run in
    // between, so the state has to exist under exactly this name.
    anim->AddState(ShopController::BUY_STATE, 0.5f);
    shop->singleAnim = anim;
    holder->SetActive(true);
  }

  int ShownShopSlots() const { return Shown(shop->content.get()); }
  int ShownInventorySlots() const { return Shown(inventory->inventory.get()); }
  // Counts each slot's own active flag and not its visibility in the hierarchy, so the result does
  // not depend on whether the window around it is active.
  static int Shown(GameObject* content) {
    int shown = 0;
    for (size_t i = 0; i < content->childCount(); ++i) shown += content->GetChild(i)->activeSelf() ? 1 : 0;
    return shown;
  }
  // Relies on Build creating the slots in order and nothing else under the content object, so
  // child i is slot i.
  static OneItem* SlotOf(GameObject* content, int i) {
    return content->GetChild(static_cast<size_t>(i))->GetComponent<OneItem>();
  }

  static State Shopping(std::int32_t money, std::vector<Item> shop, std::vector<Item> held = {}) {
    State state;
    state.status = "alive";
    state.money = money;
    state.shop = std::move(shop);
    state.inventory = std::move(held);
    return state;
  }
};

TEST_F(ShopTest, LoadShowsEachItemWithItsPriceAndHidesTheSpareSlots) {
  Build(Shopping(100, {MakeItem(1, "tea", 12), MakeItem(2, "bread", 5)}));
  EXPECT_EQ(ShownShopSlots(), 2);
  EXPECT_EQ(SlotOf(shop->content.get(), 1)->Name->text, "bread");
  EXPECT_EQ(SlotOf(shop->content.get(), 1)->PriceText()->text, "5");
  // Compares addresses, not contents: a copy of the list would show the same items but would miss
  // later changes to the state.
  EXPECT_EQ(shop->available, &*DataManager::state().shop) << "the shop shows the state's own list";

  shop->SingleItem(0);
  EXPECT_EQ(shop->singleItem->Name->text, "tea_desc");
  EXPECT_EQ(shop->singleItem->PriceText()->text, "12");
  // Slots is child 0 of the window, so index 1 puts Back directly after the grid and before the
  // single-item view.
  EXPECT_EQ(shop->Back->gameObject()->GetSiblingIndex(), 1);
  EXPECT_FALSE(shop->noMoney->activeSelf());
}

// Money against the price: equal is enough, one short shows the notice and changes nothing.
TEST_F(ShopTest, BuyingTakesThePriceOnlyWhenTheMoneyIsEnough) {
  struct Case {
    std::int32_t money;
    bool bought;
  };
  // The tea costs 12: with 12 the money ends at 0, with 11 it stays at 11, and with 500 it ends at
  // 488. Each case rebuilds the windows, so no selection or notice carries over.
  for (const Case c : {Case{12, true}, Case{11, false}, Case{500, true}}) {
    SCOPED_TRACE(c.money);
    Build(Shopping(c.money, {MakeItem(1, "tea", 12, "food"), MakeItem(2, "knife", 30, "weapon")}));
    // Cleared after Build, so that only events sent by the selection and the purchase count below.
    sent.clear();
    shop->SingleItem(0);
    shop->Buy();
    EXPECT_EQ(DataManager::Money(), c.bought ? c.money - 12 : c.money);
    EXPECT_EQ(DataManager::Cache().State().money, DataManager::Money());
    EXPECT_EQ(shop->noMoney->activeSelf(), !c.bought);
    // A purchase moves id 1 from the shop to the inventory and leaves id 2; a refusal leaves both
    // lists as they were built.
    const std::vector<std::int32_t> shopLeft =
        c.bought ? std::vector<std::int32_t>{2} : std::vector<std::int32_t>{1, 2};
    const std::vector<std::int32_t> held = c.bought ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{};
    EXPECT_EQ(Ids(DataManager::state().shop), shopLeft);
    EXPECT_EQ(Ids(DataManager::state().inventory), held);
    EXPECT_EQ(Ids(DataManager::Cache().State().shop), shopLeft) << "the next story request carries the purchase";
    EXPECT_EQ(Ids(DataManager::Cache().State().inventory), held);
    EXPECT_EQ(ShownShopSlots(), static_cast<int>(shopLeft.size()));
    EXPECT_EQ(ShownInventorySlots(), static_cast<int>(held.size())) << "the inventory window follows";
    // An assertion and not an expectation, because sent[0] is read next and must exist.
    ASSERT_EQ(sent.size(), c.bought ? 1u : 0u);
    if (c.bought) {
      EXPECT_EQ(sent[0].name, "Buy_Item");
      EXPECT_EQ(sent[0].parameters.at("Category"), "food");
      EXPECT_FALSE(sent[0].sendToAmplitude);
      EXPECT_EQ(shop->singleAnim->currentStateName(), ShopController::BUY_STATE);
    }
    if (c.bought) {
      ASSERT_TRUE(SaveManager::data());
      EXPECT_EQ(Ids(SaveManager::data()->state->inventory), held) << "the purchase is saved";
    }
  }
}

// Both copies have id 7 but different prices and name codes, which shows what each step goes by.
// Index 2 selects the pack at 25, so 100 becomes 75, yet the item that moves is the first one with
// that id, "cigarettes" at index 1. The shop keeps tea and the pack.
TEST_F(ShopTest, TwoCopiesOfOneKindChargeTheSelectedPriceAndMoveTheFirstCopy) {
  Item first = MakeItem(7, "cigarettes", 10, "smoke");
  Item second = MakeItem(7, "cigarettes_pack", 25, "smoke");
  Build(Shopping(100, {MakeItem(1, "tea", 12), first, second}));
  shop->SingleItem(2);
  shop->Buy();
  EXPECT_EQ(DataManager::Money(), 75) << "the price of the copy selected";
  ASSERT_EQ(DataManager::state().shop->size(), 2u);
  EXPECT_EQ((*DataManager::state().shop)[1].nameCode, "cigarettes_pack") << "the first copy left the shop";
  ASSERT_EQ(DataManager::state().inventory->size(), 1u);
  EXPECT_EQ((*DataManager::state().inventory)[0].nameCode, "cigarettes");
  EXPECT_EQ((*DataManager::Cache().State().inventory)[0].nameCode, "cigarettes");
}

// The first purchase leaves 20 - 12 = 8. The second Buy runs with the selection still at index 0
// of an empty list, and must neither charge again nor read past the end.
TEST_F(ShopTest, BuyingTheLastItemHidesEverySlot) {
  Build(Shopping(20, {MakeItem(1, "tea", 12)}));
  shop->SingleItem(0);
  shop->Buy();
  EXPECT_EQ(ShownShopSlots(), 0);
  EXPECT_TRUE(DataManager::state().shop->empty());
  shop->Buy();  // the view still open on an item that is gone: nothing happens
  EXPECT_EQ(DataManager::Money(), 8);
}

// Four items meet three slots: the fourth gets no slot, and the mismatch is logged instead of
// indexing past the last child.
TEST_F(ShopTest, AShopLongerThanItsSlotsShowsWhatFitsAndWarns) {
  Build(Shopping(0, {MakeItem(1, "a", 1), MakeItem(2, "b", 1), MakeItem(3, "c", 1), MakeItem(4, "d", 1)}));
  EXPECT_EQ(ShownShopSlots(), kShopSlots);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "The shop offers 4 items and has 3 slots"));
}

// The frame follows the category: "food" gets the legal sprite and "alcohol" the illegal one. The
// single-item view must agree with the slot it was opened from.
TEST_F(ShopTest, InventorySlotsAreFramedByWhetherTheItemIsLegal) {
  Build(Shopping(0, {}, {MakeItem(1, "tea", 0, "food"), MakeItem(2, "vodka", 0, "alcohol")}));
  EXPECT_EQ(ShownInventorySlots(), 2);
  EXPECT_EQ(SlotOf(inventory->inventory.get(), 0)->Background->sprite, legal);
  EXPECT_EQ(SlotOf(inventory->inventory.get(), 1)->Background->sprite, illegal);
  EXPECT_EQ(SlotOf(inventory->inventory.get(), 1)->Name->text, "vodka");
  inventory->SingleItem(1);
  EXPECT_EQ(inventory->singleItem->Background->sprite, illegal);
  EXPECT_EQ(inventory->singleItem->Name->text, "vodka_desc");
  EXPECT_EQ(inventory->Back->GetSiblingIndex(), 1);
  EXPECT_TRUE(inventory->singleItem->gameObject()->activeSelf());
}

// The cached copy is the body of the next story request: a removal missing there would come back.
TEST_F(ShopTest, RemovingAnItemTakesItOutOfTheStateTheCacheAndTheSave) {
  // The item to remove stands between two items with the same id, so {1, 1} is left only if index
  // 1 itself went. Removing either neighbour would leave the 5 in the list.
  Build(Shopping(0, {}, {MakeItem(1, "tea", 0), MakeItem(5, "knife", 0, "weapon"), MakeItem(1, "tea", 0)}));
  inventory->SingleItem(1);
  inventory->Remove();
  EXPECT_EQ(Ids(DataManager::state().inventory), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(Ids(DataManager::Cache().State().inventory), (std::vector<std::int32_t>{1, 1}));
  ASSERT_TRUE(SaveManager::data());
  EXPECT_EQ(Ids(SaveManager::data()->state->inventory), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(ShownInventorySlots(), 2);
}

// After the only item is gone the selection still points at index 0. A second Remove must find
// that index out of range and log a warning rather than erase from an empty list.
TEST_F(ShopTest, RemovingTheOnlyItemHidesEverySlot) {
  Build(Shopping(0, {}, {MakeItem(3, "book", 0, "other_legal")}));
  inventory->SingleItem(0);
  inventory->Remove();
  EXPECT_EQ(ShownInventorySlots(), 0);
  EXPECT_TRUE(DataManager::Cache().State().inventory->empty());
  inventory->Remove();  // nothing left to remove
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "no inventory item 0 to remove"));
}

TEST_F(ShopTest, FullBelongingsRefuseThePurchaseBeforeTheServerWouldRefuseTheCharacter) {
  // The inventory starts exactly at the limit, and 100 covers the price of 12, so lack of room is
  // the only reason left to refuse.
  Build(Shopping(100, {MakeItem(1, "tea", 12)},
                 std::vector<Item>(Rules::MOST_ITEMS_BOUGHT_INTO, MakeItem(2, "book", 0))));
  // Build does not create this notice, so in the other tests noRoom stays unset. It is attached
  // after the window is active and before Buy needs it.
  auto* noRoom = GameObject::Create("NoRoom", shop->gameObject());
  noRoom->SetActive(false);
  shop->noRoom = noRoom;
  shop->SingleItem(0);
  shop->Buy();
  EXPECT_TRUE(noRoom->activeSelf());
  // The refusal has to come before any change: money, inventory and shop must all stay as they
  // were.
  EXPECT_EQ(DataManager::Money(), 100);
  EXPECT_EQ(DataManager::state().inventory->size(), Rules::MOST_ITEMS_BOUGHT_INTO);
  EXPECT_EQ(DataManager::state().shop->size(), 1u);
}

}  // namespace
