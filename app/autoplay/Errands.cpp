#include "app/autoplay/Errands.h"

#include <array>

#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "scenes/ControlNames.h"
#include "startup/ItemsManager.h"
#include "story/state/DataManager.h"

namespace {

constexpr int kGiveUpThinks = 120;
constexpr int kLookThinks = 3;  // a player looks at a window a moment before tapping in it
constexpr int kShopPercent = 25;
constexpr int kInventoryPercent = 30;
constexpr int kRemovePercent = 60;
constexpr int kLookPercent = 10;
constexpr int kSharePercent = 50;
constexpr int kPackPercent = 35;
constexpr int kEnoughBelongings = 30;  // a player stops buying long before the belongings are full
constexpr std::array<const char*, 6> kAddressees = {"Masha", "Mama", "Sergei", "Olya", "Мама", "Серёга"};

bool Reachable(const char* name) { return EventSystem::FindVisibleControl(name).has_value(); }

bool TapIfReachable(const char* name) {
  const auto control = EventSystem::FindVisibleControl(name);
  if (control) EventSystem::Tap(control->rect.center());
  return control.has_value();
}

int Held() {
  const List<Item>& items = DataManager::state().inventory;
  return items ? static_cast<int>(items->size()) : 0;
}

// The letter as the screen types it out.
const ::Text* LetterText() {
  for (const auto& root : Engine::Current().roots()) {
    if (GameObject* screen = root->FindDescendant<GameObject>("LetterScreen")) {
      return screen->FindDescendant<::Text>("Letter");
    }
  }
  return nullptr;
}

// Contraband among the belongings the window shows.
bool HoldsIllegal() {
  const List<Item>& held = DataManager::state().inventory;
  if (!held) return false;
  const size_t shown = std::min(held->size(), ControlName::INVENTORY_SLOTS.size());
  for (size_t i = 0; i < shown; ++i) {
    if (!ItemsManager::CheckIsLegal((*held)[i].category.value_or(""))) return true;
  }
  return false;
}

}  // namespace

bool Errands::Roll(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }

void Errands::NewGame() {
  counts_ = {};
  letterWritten_ = false;
  panelStep_ = -1;
  Finish();
}

void Errands::Start() {
  // A shop or belongings opened some other way (the restocked shop's card, the purchase panel) are
  // looked into as on an errand.
  stage_ = 1;
  thinks_ = 0;
  if (Reachable(ControlName::CLOSE_SHOP)) {
    kind_ = Kind::Shop;
    return;
  }
  if (Reachable(ControlName::CLOSE_INVENTORY)) {
    kind_ = Kind::Inventory;
    return;
  }
  const State& state = DataManager::state();
  // Once per stay on the panel, between two turns of a living character.
  if (state.status.value_or("") != "alive" || state.step == panelStep_ || !Reachable(ControlName::FORWARD)) return;
  panelStep_ = state.step;
  stage_ = 0;
  thinks_ = 0;
  if (!letterWritten_ && state.step >= 1) {
    kind_ = Kind::Letter;
  } else if (DataManager::IsEndless()) {
    // An endless life is long: the shop and the belongings are looked into in sentences only.
  } else if (HoldsIllegal() && Roll(kInventoryPercent)) {
    kind_ = Kind::Inventory;
  } else if (Roll(kShopPercent)) {
    kind_ = Kind::Shop;
  } else if (Held() > 0 && Roll(kLookPercent)) {
    kind_ = Kind::Inventory;  // only to look: nothing there to throw away
  }
}

bool Errands::Think() {
  // The purchase panel comes with a turn whose price is too high, wherever the player is.
  if (kind_ == Kind::None && Reachable(ControlName::CLOSE_IAP)) {
    kind_ = Kind::TopUp;
    stage_ = 0;
    thinks_ = 0;
  }
  if (kind_ == Kind::None) Start();
  if (kind_ == Kind::None) return false;
  // An errand that cannot go on is dropped: the player's closing controls take it from there.
  if (++thinks_ > kGiveUpThinks) {
    Finish();
    return false;
  }
  switch (kind_) {
    case Kind::Shop:
      return Shop();
    case Kind::Inventory:
      return Inventory();
    case Kind::Letter:
      return Letter();
    case Kind::TopUp:
      return TopUp();
    case Kind::None:
      break;
  }
  return false;
}

bool Errands::Shop() {
  switch (stage_) {
    case 0:
      if (TapIfReachable(ControlName::SHOP_OPEN)) stage_ = 1;
      return true;
    case 1: {
      if (!Reachable(ControlName::CLOSE_SHOP) || thinks_ < kLookThinks) return true;
      const List<Item>& shop = DataManager::state().shop;
      const size_t offered =
          shop && Held() < kEnoughBelongings ? std::min(shop->size(), ControlName::SHOP_SLOTS.size()) : 0;
      for (size_t i = 0; i < offered; ++i) {
        if ((*shop)[i].priceInStore <= DataManager::Money() && TapIfReachable(ControlName::SHOP_SLOTS[i])) {
          stage_ = 2;
          return true;
        }
      }
      stage_ = 4;  // nothing it can afford
      return true;
    }
    case 2:
      before_ = DataManager::Money();
      if (TapIfReachable(ControlName::BUY)) stage_ = 3;
      return true;
    case 3:
      if (DataManager::Money() < before_) ++counts_.purchases;
      // The view closes itself after a purchase; with too little money it waits for its close.
      if (!TapIfReachable(ControlName::CLOSE_ITEM) && Reachable(ControlName::BUY)) return true;
      stage_ = 4;
      return true;
    default:
      if (TapIfReachable(ControlName::CLOSE_SHOP)) Finish();
      return true;
  }
}

bool Errands::Inventory() {
  switch (stage_) {
    case 0:
      if (TapIfReachable(ControlName::INVENTORY_OPEN)) stage_ = 1;
      return true;
    case 1: {
      if (!Reachable(ControlName::CLOSE_INVENTORY) || thinks_ < kLookThinks) return true;
      const List<Item>& held = DataManager::state().inventory;
      const size_t shown = held ? std::min(held->size(), ControlName::INVENTORY_SLOTS.size()) : 0;
      stage_ = 3;
      for (size_t i = 0; i < shown; ++i) {
        if (!ItemsManager::CheckIsLegal((*held)[i].category.value_or("")) && Roll(kRemovePercent) &&
            TapIfReachable(ControlName::INVENTORY_SLOTS[i])) {
          stage_ = 2;
          break;
        }
      }
      return true;
    }
    case 2:
      before_ = Held();
      if (TapIfReachable(ControlName::REMOVE_ITEM)) {
        if (Held() < before_) ++counts_.removals;
        stage_ = 3;
      }
      return true;
    default:
      if (TapIfReachable(ControlName::CLOSE_INVENTORY)) Finish();
      return true;
  }
}

bool Errands::Letter() {
  switch (stage_) {
    case 0:
      if (TapIfReachable(ControlName::LETTER_OPEN)) stage_ = 1;
      return true;
    case 1:
      // The name field takes the keyboard once the screen has settled.
      if (InputField* field = EventSystem::focused()) {
        field->InsertText(kAddressees[std::uniform_int_distribution<size_t>(0, kAddressees.size() - 1)(random_)]);
        field->SendKey(InputField::Key::Enter);
        typed_ = 0;
        stage_ = 2;
      }
      return true;
    case 2:
      if (!Reachable(ControlName::LETTER_SHARE)) return true;
      // Read to its end before it is shared or put away.
      if (const ::Text* letter = LetterText(); letter && letter->text.size() != typed_) {
        typed_ = letter->text.size();
        return true;
      }
      ++counts_.letters;
      letterWritten_ = true;
      if (Roll(kSharePercent)) TapIfReachable(ControlName::LETTER_SHARE);
      stage_ = 3;
      return true;
    default:
      // The share quest's reward card comes up over the sheet the first time; then the screen closes.
      if (TapIfReachable(ControlName::LETTER_REWARD) || TapIfReachable(ControlName::CLOSE_LETTER)) return true;
      if (Reachable(ControlName::FORWARD)) Finish();
      return true;
  }
}

bool Errands::TopUp() {
  switch (stage_) {
    case 0:
      // The prize of the open tab, when it is unlocked: a video, then the cover and its countdown.
      for (const char* prize : {ControlName::PRIZE_MONEY, ControlName::PRIZE_KARMA}) {
        if (TapIfReachable(prize)) {
          prize_ = prize;
          stage_ = 1;
          return true;
        }
      }
      stage_ = 2;
      return true;
    case 1: {
      const auto prize = EventSystem::FindVisibleControl(prize_, true);
      if (prize && prize->interactable) return true;  // the video still plays
      if (prize) ++counts_.prizes;
      stage_ = 2;
      return true;
    }
    case 2:
      stage_ = 4;
      // A player short of money for the first time buys, later now and then; the smallest pack of the
      // open tab, so that a long life keeps its balance.
      if (boughtPack_ && !Roll(kPackPercent)) return true;
      before_ = DataManager::Money() + DataManager::Karma();
      for (const char* pack : ControlName::IAP_PACKS) {
        if (TapIfReachable(pack)) {
          stage_ = 3;
          break;
        }
      }
      return true;
    case 3:
      // The store answers in a little while; the grant comes on the main thread after it.
      if (DataManager::Money() + DataManager::Karma() <= before_) return true;
      ++counts_.packs;
      boughtPack_ = true;
      stage_ = 4;
      return true;
    default:
      if (TapIfReachable(ControlName::CLOSE_IAP) || !Reachable(ControlName::CLOSE_IAP)) Finish();
      return true;
  }
}
