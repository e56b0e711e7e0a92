#include "scenes/game/ShopWindowsBuilder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "meta/InventoryManager.h"
#include "meta/ShopController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "presentation/OneItem.h"
#include "presentation/SoundController.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "startup/LocalizationText.h"
#include "turn/DialogInvoke.h"

namespace gamescene {

using namespace kit;

namespace {

// A window's card under the counters, its title, the grid of slots, and the close control over the
// forward button, which the window covers.
struct ItemsWindowLayout {
  static constexpr float cardTop = Frame::belowHud - 10;
  static constexpr float cardHeight = 1400;
  Place card = Place::Top(cardTop, Frame::width, cardHeight);
  LabelShape title{Place::Top(-30, 900, 80), Looks::title};
  Place grid = Place::Top(-140, 940, 1220);
  // On the card, so that the single view's backdrop covers it too; placed over the forward button.
  ButtonShape close{Place::Bottom(Frame::forward.position.y - (kCanvasHeight + cardTop - cardHeight),
                                  Frame::forward.size.x, Frame::forward.size.y),
                    Looks::primary};
};

// A slot of the grid: its frame over the whole slot, the picture above the name, and (in the shop) the
// price in the picture's upper corner.
struct SlotLayout {
  int columns;
  float width, height, gap;
  Place icon;
  LabelShape name;
  Place price;
  Place priceIcon;
  LabelShape priceText;
};

// The largest shop the content offers is five items (its balance's shop size); nine slots leave room.
constexpr SlotLayout kShopSlot{3,
                               300,
                               390,
                               20,
                               Place::Top(-30, 240, 240),
                               {Place::Bottom(16, 280, 100), {32}},
                               Place::TopRight(-10, -10, 150, 60),
                               Place::Left(4, 0, 44, 44),
                               {Place::Right(-8, 0, 96, 56), {34, TextAnchor::MiddleRight, Palette::accent}}};
// A belongings slot's name stays inside the contraband frame's tape, which runs round the rim.
constexpr SlotLayout kInventorySlot{4,  220, 230, 16, Place::Top(-18, 140, 140), {Place::Bottom(10, 192, 62), {24}},
                                    {}, {},  {}};

// The single-item view: a card over a dim backdrop that takes every tap meant for the slots below.
struct SingleItemLayout {
  Color backdrop{0, 0, 0, 0.55f};
  Place card = Place::At(0, 60, 860, 1160);
  Place icon = Place::Top(-60, 460, 460);
  LabelShape description{Place::Top(-560, 780, 260), {38}};
  Place price = Place::Top(-840, 300, 90);
  Place priceIcon = Place::Left(10, 0, 70, 70);
  LabelShape priceText{Place::Right(-10, 0, 200, 80), {54, TextAnchor::MiddleRight, Palette::accent}};
  LabelShape noMoney{Place::Top(-940, 780, 60), {38, TextAnchor::MiddleCenter, Palette::bad}};
  ButtonShape act{Place::BottomLeft(40, 40, 380, 130), Looks::primary};
  ButtonShape close{Place::BottomRight(-40, 40, 380, 130), Looks::secondary};
  // The purchase: the picture rises and fades, then the view closes.
  float buyLength = 0.6f;
  float buyRise = 160;
};

constexpr ItemsWindowLayout kItemsWindow{};
constexpr SingleItemLayout kSingleItem{};

struct ItemsPictures {
  const char* frame = "frame_legal";  // a shop slot, and a legal item's
  const char* frameIllegal = "frame_illegal";
  const char* frameBig = "frame_legal_big";
  const char* frameIllegalBig = "frame_illegal_big";
  const char* money = "money";
  const char* buySound = Clips::purchase;
};
constexpr ItemsPictures kPictures{};

// The window's holder, dimmed behind the card itself so that its children are the card, the single
// view's backdrop and the view: the backdrop sits at index 1, between the card and the view.
GameObject* ItemsWindow(GameObject* root, const char* name, const char* title, const char* closeName,
                        GameObject** card) {
  const ItemsWindowLayout& layout = kItemsWindow;
  GameObject* window = WindowRoot(root, name);
  window->AddComponent<Image>()->color = Palette::shade;
  FadeStates(window, Fades::window);
  Image* panel = Panel(window, "Card", layout.card, Looks::card);
  LocalLabel(panel->gameObject(), "Title", title, layout.title);
  LabeledButton close = LocalButton(panel->gameObject(), closeName, "close", layout.close);
  auto* closer = close.button->gameObject()->AddComponent<DialogInvoke>();
  closer->target = window;
  OnClick(close.button, [closer] { closer->SetTargetActive(0); });
  *card = panel->gameObject();
  return window;
}

// Slot i of a grid, filled in by the window's controller.
OneItem* BuildSlot(GameObject* grid, const SlotLayout& layout, std::size_t i, const char* name,
                   std::shared_ptr<Sprite> frame, bool withPrice) {
  const float gridWidth = kItemsWindow.grid.size.x;
  const float rowWidth =
      static_cast<float>(layout.columns) * layout.width + static_cast<float>(layout.columns - 1) * layout.gap;
  const auto column = static_cast<float>(i % static_cast<std::size_t>(layout.columns));
  const auto row = static_cast<float>(i / static_cast<std::size_t>(layout.columns));
  const float x = (gridWidth - rowWidth) / 2 + column * (layout.width + layout.gap);
  const float y = -row * (layout.height + layout.gap);
  LabeledButton slot =
      MakeButton(grid, name, "", Place::TopLeft(x, y, layout.width, layout.height), Color::white(), Palette::text);
  slot.label->gameObject()->SetActive(false);
  slot.image->sprite = std::move(frame);
  auto* item = slot.button->gameObject()->AddComponent<OneItem>();
  item->Background = slot.image;
  Image* icon = Panel(slot.button->gameObject(), "Icon", layout.icon, Color::white());
  icon->preserveAspect = true;
  NoRaycast(icon);
  item->Icon = icon;
  item->Name = Label(slot.button->gameObject(), "Name", "", layout.name);
  if (withPrice) {
    Image* price = Panel(slot.button->gameObject(), "Price", layout.price, Palette::backdrop.WithAlpha(0.7f));
    NoRaycast(price);
    Image* coin = Panel(price->gameObject(), "PriceIcon", layout.priceIcon, Color::white());
    coin->sprite = IconSprite(kPictures.money, Palette::good);
    NoRaycast(coin);
    Label(price->gameObject(), "PriceText", "", layout.priceText);
    item->Price = price->gameObject();
  }
  slot.button->gameObject()->SetActive(false);
  return item;
}

struct SingleView {
  GameObject* back = nullptr;
  OneItem* item = nullptr;
  Button* act = nullptr;
  Image* icon = nullptr;
};

// The dim backdrop and the view's card, both off; the view's act control (buy or throw away) and its
// close control are on the card.
SingleView BuildSingleView(GameObject* window, const char* actName, const char* actKey, bool withPrice) {
  const SingleItemLayout& layout = kSingleItem;
  SingleView view;
  Image* back = Backdrop(window, "Back", layout.backdrop);
  view.back = back->gameObject();
  Image* card = Panel(window, "SingleItem", layout.card, Looks::card);
  GameObject* panel = card->gameObject();
  auto* item = panel->AddComponent<OneItem>();
  Image* frame = Fill(panel, "Frame")->AddComponent<Image>();
  NoRaycast(frame);
  item->Background = frame;
  Image* icon = Panel(panel, "Icon", layout.icon, Color::white());
  icon->preserveAspect = true;
  NoRaycast(icon);
  item->Icon = icon;
  item->Name = Label(panel, "Description", "", layout.description);
  if (withPrice) {
    GameObject* price = Node(panel, "Price", layout.price);
    Image* coin = Panel(price, "PriceIcon", layout.priceIcon, Color::white());
    coin->sprite = IconSprite(kPictures.money, Palette::good);
    NoRaycast(coin);
    // Read out where it is not seen as what the item costs, not a bare figure.
    ReadAs(Label(price, "PriceText", "", layout.priceText), "read_money_price");
    item->Price = price;
  }
  view.act = LocalButton(panel, actName, actKey, layout.act).button;
  LabeledButton close = LocalButton(panel, ControlName::CLOSE_ITEM, "close", layout.close);
  const Ref<GameObject> backRef(view.back), cardRef(panel);
  const auto closeView = [backRef, cardRef] {
    if (cardRef) cardRef->SetActive(false);
    if (backRef) backRef->SetActive(false);
  };
  OnClick(close.button, closeView);
  view.back->SetActive(false);
  panel->SetActive(false);
  view.item = item;
  view.icon = icon;
  return view;
}

// The single view's state machine: "Idle" while it stands, "Buy" as an item is bought, after which the
// view closes.
Animator* BuyStates(const SingleView& view) {
  const SingleItemLayout& layout = kSingleItem;
  GameObject* card = view.item->gameObject();
  auto* animator = card->AddComponent<Animator>();
  animator->AddState(AnimatorState::SHOWN, 0, true);
  animator->AddState(ShopController::BUY_STATE, layout.buyLength);
  animator->SetDefaultState(AnimatorState::SHOWN);
  const Ref<Image> icon(view.icon);
  const Vector2 rest = RectTransform::Ensure(view.icon->gameObject())->anchoredPosition;
  const auto place = [icon, rest, rise = layout.buyRise](float t) {
    if (!icon) return;
    RectTransform::Ensure(icon->gameObject())->anchoredPosition = {rest.x, rest.y + rise * t};
    icon->color = Color::white().WithAlpha(1 - t);
  };
  animator->OnStateUpdate(ShopController::BUY_STATE, place);
  animator->OnStateEnter(AnimatorState::SHOWN, [place] { place(0); });
  const Ref<GameObject> back(view.back), self(card);
  animator->AddEndEvent(ShopController::BUY_STATE, [place, back, self] {
    place(0);
    if (self) self->SetActive(false);
    if (back) back->SetActive(false);
  });
  return animator;
}

// The controllers place the backdrop and show the view; the backdrop comes on with it.
void ShowBackWithView(const Ref<GameObject>& back, const Ref<GameObject>& single) {
  if (back && single && single->activeSelf()) back->SetActive(true);
}

// The belongings' grid inside a clear, masked view that scrolls it up and down: the grid is as tall as
// the rows in use, so a short list stands still and a long one ends at its last row.
GameObject* ScrollingGrid(GameObject* card, const SlotLayout& layout, InventoryManager* inventory) {
  const Place& area = kItemsWindow.grid;
  Image* view = Panel(card, "Slots", area, Color::clear());
  view->gameObject()->AddComponent<RectMask2D>();
  GameObject* grid = Node(view->gameObject(), "Grid", Place::Top(0, area.size.x, area.size.y));
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->content = RectTransform::Ensure(grid);
  scroll->horizontal = false;
  inventory->onSetUp.Add([grid = Ref<GameObject>(grid), layout, least = area.size.y](std::size_t shown) {
    if (!grid) return;
    const auto columns = static_cast<std::size_t>(layout.columns);
    const auto rows = static_cast<float>((shown + columns - 1) / columns);
    const float height = std::max(least, rows * (layout.height + layout.gap) - layout.gap);
    RectTransform* rect = RectTransform::Ensure(grid.get());
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
    rect->anchoredPosition = {0, 0};  // the first row at the top
  });
  return grid;
}

GameObject* BuildInventory(GameObject* root, InventoryManager** manager) {
  GameObject* card = nullptr;
  GameObject* window = ItemsWindow(root, "BelongingsScreen", "inventory", ControlName::CLOSE_INVENTORY, &card);
  auto* inventory = window->AddComponent<InventoryManager>();
  inventory->legal = IconSprite(kPictures.frame, Palette::panelLight);
  inventory->illegal = IconSprite(kPictures.frameIllegal, Palette::bad);
  inventory->legalBig = IconSprite(kPictures.frameBig, Looks::card);
  inventory->illegalBig = IconSprite(kPictures.frameIllegalBig, Palette::accentDark);
  GameObject* grid = ScrollingGrid(card, kInventorySlot, inventory);
  inventory->inventory = grid;
  const Ref<InventoryManager> self(inventory);
  const SingleView view = BuildSingleView(window, ControlName::REMOVE_ITEM, "remove", false);
  inventory->Back = view.back;
  inventory->singleItem = view.item;
  const Ref<GameObject> back(view.back), single(view.item->gameObject());
  for (std::size_t i = 0; i < ControlName::INVENTORY_SLOTS.size(); ++i) {
    OneItem* slot = BuildSlot(grid, kInventorySlot, i, ControlName::INVENTORY_SLOTS[i], inventory->legal, false);
    OnClick(slot->GetComponent<Button>(), [self, i, back, single] {
      if (self) self->SingleItem(static_cast<int>(i));
      ShowBackWithView(back, single);
    });
  }
  // Back comes with the view; the view goes once its item is thrown away.
  OnClick(view.act, [self, back, single] {
    if (self) self->Remove();
    if (single) single->SetActive(false);
    if (back) back->SetActive(false);
  });
  *manager = inventory;
  return window;
}

GameObject* BuildShop(GameObject* root, SoundController* sound, ShopController** controller) {
  GameObject* card = nullptr;
  GameObject* window = ItemsWindow(root, "ShopScreen", "shop", ControlName::CLOSE_SHOP, &card);
  auto* shop = window->AddComponent<ShopController>();
  GameObject* grid = Node(card, "Slots", kItemsWindow.grid);
  shop->content = grid;
  shop->shopSize = static_cast<int>(ControlName::SHOP_SLOTS.size());
  const Ref<ShopController> self(shop);
  const SingleView view = BuildSingleView(window, ControlName::BUY, "buy", true);
  const Ref<GameObject> back(view.back), single(view.item->gameObject());
  const std::shared_ptr<Sprite> frame = IconSprite(kPictures.frame, Palette::panelLight);
  for (std::size_t i = 0; i < ControlName::SHOP_SLOTS.size(); ++i) {
    OneItem* slot = BuildSlot(grid, kShopSlot, i, ControlName::SHOP_SLOTS[i], frame, true);
    OnClick(slot->GetComponent<Button>(), [self, i, back, single] {
      if (self) self->SingleItem(static_cast<int>(i));
      ShowBackWithView(back, single);
    });
  }
  view.item->Background->sprite = IconSprite(kPictures.frameBig, Looks::card);
  shop->Back = RectTransform::Ensure(view.back);
  shop->singleItem = view.item;
  shop->noMoney = LocalLabel(view.item->gameObject(), "NoMoney", "not_enough_money", kSingleItem.noMoney)->gameObject();
  shop->noMoney->SetActive(false);
  shop->noRoom = LocalLabel(view.item->gameObject(), "NoRoom", "inventory_full", kSingleItem.noMoney)->gameObject();
  shop->noRoom->SetActive(false);
  shop->singleAnim = BuyStates(view);
  shop->soundController = sound;
  shop->buyClip = kPictures.buySound;
  OnClick(view.act, [self] {
    if (self) self->Buy();
  });
  *controller = shop;
  return window;
}

}  // namespace

ShopWindows BuildShopWindows(GameObject* root, SoundController* sound) {
  ShopWindows windows;
  windows.inventory = BuildInventory(root, &windows.inventoryManager);
  windows.shop = BuildShop(root, sound, &windows.shopController);
  return windows;
}

void OpenOnTop(GameObject* window) {
  if (!window) return;
  window->SetAsLastSibling();
  window->SetActive(true);
}

}  // namespace gamescene
