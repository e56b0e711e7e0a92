#include "scenes/game/PurchasePanelBuilder.h"

#include "presentation/FolderSwitch.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "turn/DialogInvoke.h"

namespace gamescene {

using namespace kit;

namespace {

// A card with two tabs along its top (money on the left, karma on the right), the tab's text under
// them, and the close control at the card's foot.
struct PurchasePanelLayout {
  Place card = Place::At(0, 0, 920, 900);
  ButtonShape leftTab{Place::TopLeft(30, -30, 420, 110), Looks::secondary};
  ButtonShape rightTab{Place::TopRight(-30, -30, 420, 110), Looks::secondary};
  Place content = Place::At(0, -40, 860, 560);
  LabelShape text{Place::At(0, 60, 820, 380), {44}};
  ButtonShape shop{Place::Bottom(20, 500, 130), Looks::primary};  // on the money tab
  ButtonShape close = Frame::Foot(40);
};
constexpr PurchasePanelLayout kPurchasePanel{};

}  // namespace

PurchaseParts BuildPurchasePanel(GameObject* root) {
  const PurchasePanelLayout& layout = kPurchasePanel;
  PurchaseParts parts;
  GameObject* window = WindowRoot(root, "IAP");
  Shade(window);
  FadeStates(window, Fades::window);
  Image* card = Panel(window, "Card", layout.card, Looks::card);
  GameObject* panel = card->gameObject();
  auto* folder = panel->AddComponent<FolderSwitch>();
  LabeledButton left = LocalButton(panel, ControlName::IAP_TAB_LEFT, "inventory", layout.leftTab);
  LabeledButton right = LocalButton(panel, ControlName::IAP_TAB_RIGHT, "karma", layout.rightTab);
  folder->leftTab = left.button;
  folder->rightTab = right.button;
  GameObject* leftContent = Node(panel, "MoneyTab", layout.content);
  LocalLabel(leftContent, "Text", "not_enough_money", layout.text);
  parts.shop = LocalButton(leftContent, ControlName::IAP_SHOP, "shop", layout.shop).button;
  GameObject* rightContent = Node(panel, "KarmaTab", layout.content);
  LocalLabel(rightContent, "Text", "watch_ad", layout.text);
  folder->leftContent = leftContent;
  folder->rightContent = rightContent;
  OnClick(left.button, [folder] { folder->Activate(false); });
  OnClick(right.button, [folder] { folder->Activate(true); });
  folder->Activate(false);

  LabeledButton close = LocalButton(panel, ControlName::CLOSE_IAP, "close", layout.close);
  auto* closer = close.button->gameObject()->AddComponent<DialogInvoke>();
  closer->target = window;
  OnClick(close.button, [closer] { closer->SetTargetActive(0); });
  parts.panel = window;
  parts.folder = folder;
  return parts;
}

}  // namespace gamescene
